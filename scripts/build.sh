#!/usr/bin/env bash
# Configures (once) and builds a preset; shared by run.sh and test.sh.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
preset="${1:-dev}"
cd "$here"
binary_dir="build"
[[ "$preset" != dev ]] && binary_dir="build/$preset"
if [[ ! -f "$binary_dir/build.ninja" ]]; then
  cmake --preset "$preset" >/dev/null
fi
cmake --build --preset "$preset" -j"$(nproc)"
