#!/usr/bin/env bash
# Holds the game's subsystem folders to the one direction their READMEs give:
# screens -> run -> progress/bridges -> shell -> engine, with app above them all.
# The one include upward is app/ScreenHandOver.h from a screen: that class builds
# every screen, so a screen asks it for the next one.
# Prints every include that points the wrong way and fails if there is one.
set -u
classes="${1:-$(dirname "$0")/../../Classes}"
declare -A allowed=(
    [shell]="shell"
    [progress]="progress shell"
    [bridges]="bridges shell"
    [run]="run progress bridges shell"
    [screens]="screens run progress bridges shell"
    [app]="app screens run progress bridges shell"
)
status=0
for folder in "${!allowed[@]}"; do
    [ -d "$classes/$folder" ] || { echo "missing folder Classes/$folder"; status=1; continue; }
    [ -f "$classes/$folder/README.md" ] || { echo "Classes/$folder has no README.md"; status=1; }
    while IFS= read -r line; do
        file="${line%%:*}"
        target="$(sed -E 's/.*#include "([a-z]+)\/.*/\1/' <<<"$line")"
        if [ "$folder" = screens ] && grep -q '#include "app/ScreenHandOver.h"' <<<"$line"; then continue; fi
        case " ${allowed[$folder]} " in
            *" $target "*) ;;
            *) echo "${file#"$classes"/}: includes $target/ ($line)"; status=1 ;;
        esac
    done < <(grep -rHE '#include "(shell|progress|bridges|run|screens|app)/' "$classes/$folder")
done
# A file that long mixes responsibilities; split it by what each part does.
while IFS= read -r file; do
    lines=$(wc -l <"$file")
    [ "$lines" -le 700 ] || { echo "${file#"$classes"/}: $lines lines, split it by responsibility"; status=1; }
done < <(find "$classes" -name '*.cpp' -o -name '*.h')
loose="$(find "$classes" -maxdepth 1 -name '*.cpp' -o -maxdepth 1 -name '*.h')"
[ -z "$loose" ] || { echo "files directly in Classes/: $loose"; status=1; }
exit $status
