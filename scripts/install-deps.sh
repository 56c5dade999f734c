#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the program need.
# Only missing packages are installed; run as root or with sudo available.
set -euo pipefail

packages=(
  # tool chain
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev lld
  # test, benchmark and display harness
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-utils x11-apps
  # Qt 6
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-svg-dev
  # imaging library codecs, metadata and text drawing
  libjpeg62-turbo-dev libturbojpeg0-dev libpng-dev libtiff-dev libmagick++-dev libopenjp2-7-dev
  libexiv2-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core
  # the converter's picture matrices
  libopencv-dev
  # energy-audit databases; office documents (docx, xlsx)
  libsqlite3-dev sqlite3 libzip-dev libpugixml-dev libxlsxwriter-dev
  # signatures of program updates; scanners (the test backend serves the tests)
  libsodium-dev libsane-dev libsane1
  # independent readers used as test peers
  libimage-exiftool-perl exiv2 python3-numpy imagemagick
  python3-ezdxf python3-docx python3-openpyxl
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    echo "error: missing packages and neither root nor sudo: ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
