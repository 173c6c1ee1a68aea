#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
# Quiet when everything is already there.
set -euo pipefail

PKGS=(
  g++ cmake ninja-build pkg-config ccache make
  qt6-base-dev libqt6opengl6-dev qt6-svg-dev qt6-charts-dev libqt6sql6-sqlite
  qcoro-qt6-dev nlohmann-json3-dev libicu-dev libmpv-dev ffmpeg libtag1-dev
  libqrencode-dev libsqlite3-dev libssl-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth dbus fonts-wqy-microhei locales
  libxcb-keysyms1-dev libxcb-xtest0-dev trayer
)

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The player's locale test runs under a Chinese numeric locale.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
  echo "Generating locale zh_CN.UTF-8"
  $SUDO localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi
