#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the player and starts it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup-deps.sh"
"$here/scripts/build.sh" dev
exec "$here/build/bin/quorvel-player" "$@"
