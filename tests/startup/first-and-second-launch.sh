#!/usr/bin/env bash
# A first launch writes exactly the six first-run keys; a later launch keeps what changed.
set -euo pipefail
bin="$1"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$bin" --headless --frames 120 --data-dir "$data"
expected='{"coins":0,"defaultsVersion":1,"dollars":0,"nitrous":0,"xp":0,"xplevel":1}'
actual=$(python3 -c 'import json,sys; print(json.dumps(json.load(open(sys.argv[1])), sort_keys=True, separators=(",",":")))' "$data/settings.json")
[ "$actual" = "$expected" ] || { echo "first launch left: $actual"; exit 1; }
python3 - "$data/settings.json" <<'PY'
import json, sys
p = sys.argv[1]
d = json.load(open(p)); d["coins"] = 475
json.dump(d, open(p, "w"))
PY
"$bin" --headless --frames 10 --data-dir "$data"
coins=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["coins"])' "$data/settings.json")
[ "$coins" = 475 ] || { echo "second launch changed coins to $coins"; exit 1; }
echo ok
