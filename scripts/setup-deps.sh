#!/usr/bin/env bash
# Installs every system and npm package the project needs on Debian 12.
# Idempotent and non-interactive; a no-op (a few seconds) when all is present.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git clang-format
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-webengine-dev qt6-webengine-dev-tools qt6-webchannel-dev
  qt6-httpserver-dev qt6-websockets-dev qt6-tools-dev qt6-tools-dev-tools
  qt6-l10n-tools qt6-svg-dev qt6-5compat-dev qt6-qpa-plugins
  libqt6sql6-sqlite libqt6opengl6-dev
  qml6-module-qtqml qml6-module-qtqml-workerscript qml6-module-qtqml-models
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-dialogs
  qml6-module-qtquick-shapes qml6-module-qttest qml6-module-qtwebengine
  qml6-module-qtwebchannel qml6-module-qt5compat-graphicaleffects
  qml6-module-qt-labs-platform qml6-module-qt-labs-settings
  qcoro-qt6-dev
  # engines and native libraries
  libmpv-dev libvlc-dev vlc-plugin-base libexpat1-dev zlib1g-dev libssl-dev libmimalloc-dev
  # test and run environment
  ffmpeg xvfb xauth dbus-daemon libgl1-mesa-dri libegl-mesa0 libglx-mesa0 mesa-utils
  fonts-noto-cjk fonts-noto-color-emoji libbenchmark-dev
  # reference tools the benchmarks compare against
  mpv libxml2-utils vlc-bin vlc-plugin-video-output curl python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# Node.js may come from outside Debian with its own npm; only fill the gap.
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)

if ((${#missing[@]})); then
  echo "setup-deps: installing ${#missing[@]} package(s): ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm packages, pinned in package.json / package-lock.json.
if [[ ! -f "$here/node_modules/.setup-stamp" || "$here/package.json" -nt "$here/node_modules/.setup-stamp" ]]; then
  echo "setup-deps: installing npm packages"
  (cd "$here" && { if [[ -f package-lock.json ]]; then npm ci --no-audit --no-fund --loglevel=error; else npm install --no-audit --no-fund --loglevel=error; fi; })
  touch "$here/node_modules/.setup-stamp"
fi
