#!/usr/bin/env bash
# Renders the home page in light/dark and English/Chinese under a virtual X
# server with a throw-away data directory: PNGs land in build/screenshots.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/build.sh" dev
scratch="$(mktemp -d /tmp/quorvel-shots.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/runtime" && chmod 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
export QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1
xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX" \
  "$here/build/bin/home_screenshots" "$here/build/screenshots"
