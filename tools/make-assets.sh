#!/usr/bin/env bash
# Remakes the whole art and sound library. The outputs are committed, so a fresh
# clone builds and runs without running this.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/ensure-packages.sh tools/asset-packages.txt
bash tools/make-art.sh
bash tools/make-sounds.sh
