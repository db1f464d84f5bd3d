#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the programs need.
# Idempotent: when everything is present it only checks and returns within seconds.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache mold lld pkg-config clang clang-format libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-serialport-dev qt6-connectivity-dev qt6-svg-dev qt6-charts-dev
  qt6-image-formats-plugins qt6-webengine-dev qt6-pdf-dev qt6-translations-l10n
  libqt6sql6-sqlite libqt6sql6-mysql libqt6sql6-odbc libqt6opengl6-dev libgl-dev
  libxml2-dev libxslt1-dev zlib1g-dev libsqlite3-dev libudev-dev unixodbc-dev odbcinst libsqliteodbc
  mariadb-server odbc-mariadb
  qtkeychain-qt6-dev
  gnome-keyring
  libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libemf2svg-dev libzint-dev zbar-tools poppler-utils fonts-liberation2 fonts-dejavu-core
  dbus dbus-x11 xvfb xauth x11-utils libx11-dev libxtst6 python3 python3-dbus python3-gi
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
