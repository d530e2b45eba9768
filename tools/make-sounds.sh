#!/usr/bin/env bash
# Remakes every sound effect and the music loop into assets/published/ (sounds are
# shared by all art sets). Needs sox, libsox-fmt-mp3, lame and python3-numpy.
set -euo pipefail
cd "$(dirname "$0")/.."
/usr/bin/python3 tools/sound/make_sounds.py assets/published
