#!/usr/bin/env bash
# Fails, listing the differences, when a C or C++ source of the tree is not
# formatted as .clang-format says. Build trees and npm packages are skipped.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
mapfile -d '' sources < <(
  find . \( -name build -o -name node_modules -o -name .git \) -prune -o -type f \
    \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) -print0 | sort -z)
clang-format --dry-run --Werror "${sources[@]}"
echo "Formatting: ${#sources[@]} files checked"
