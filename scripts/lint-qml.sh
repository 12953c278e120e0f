#!/usr/bin/env bash
# Runs qmllint over every QML module of a configured build tree (default
# build/, the dev preset's); any warning fails. The C++ types the QML uses are
# generated first, so this also works on a tree that was not built yet.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cmake --build "${1:-$here/build}" --target all_qmllint
