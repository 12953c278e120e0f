#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test.
#   scripts/test.sh [asan] [CTEST_ARGS...]
# Without `asan` the `dev` build is tested; with it, the `asan` build (build/asan)
# under AddressSanitizer, UBSan and LeakSanitizer, where any report fails its test.
# GUI tests get a virtual X server with software OpenGL and throw-away
# user directories; CTest's summary
# and the failed checks are the last things printed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
preset=dev
build_dir="$here/build"
if [[ "${1:-}" == asan ]]; then
  preset=asan
  build_dir="$here/build/asan"
  shift
fi
"$here/scripts/setup-deps.sh"
"$here/scripts/build.sh" "$preset"

if [[ "$preset" == asan ]]; then
  # Leaks are checked at exit (LeakSanitizer); the suppressions name only
  # system libraries, never our code.
  export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  export LSAN_OPTIONS="suppressions=$here/scripts/lsan-suppressions.txt"
fi

scratch="$(mktemp -d /tmp/quorvel-test.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/runtime" && chmod 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
export QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 QTWEBENGINE_DISABLE_SANDBOX=1
mkdir -p "$HOME"

cd "$build_dir"
status=0
xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX" \
  ctest --output-on-failure -j"$(nproc)" "$@" || status=$?
# Long logs get cut when shown elsewhere: repeat just the failed checks last.
if [[ $status -ne 0 && -f Testing/Temporary/LastTest.log ]]; then
  echo "--- failed checks ---"
  grep -E -A3 '^(FAIL!|XPASS|QFATAL)|Received signal|Exception' Testing/Temporary/LastTest.log | cut -c1-400 | tail -n 60 || true
fi
exit "$status"
