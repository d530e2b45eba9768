#!/usr/bin/env bash
# Builds the initial progress database from tools/database/schema.sql.
# Usage: tools/make-database.sh [OUTPUT]   (default: assets/published/ridgehaul.sqlite)
# Needs the sqlite3 command-line tool (Debian package sqlite3).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-$here/../assets/published/ridgehaul.sqlite}"
schema="$here/database/schema.sql"
command -v sqlite3 >/dev/null || { echo "make-database: sqlite3 is not installed" >&2; exit 1; }
tmp="$out.tmp.$$"
rm -f "$tmp"
trap 'rm -f "$tmp"' EXIT
# A rollback journal (not WAL) so the shipped file is a single self-contained file.
sqlite3 -bail "$tmp" >/dev/null <<SQL
PRAGMA journal_mode=DELETE;
.read $schema
VACUUM;
SQL
mv "$tmp" "$out"
trap - EXIT
echo "make-database: wrote $out"
