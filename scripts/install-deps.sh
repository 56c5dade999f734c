#!/usr/bin/env bash
# Installs the Debian 12 packages that building and running the programs need;
# with --tests also those of the tests, benchmarks and fuzz targets.
# Only missing packages are installed; run as root or with sudo available.
set -euo pipefail

packages=(
  # tool chain
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev lld
  # a virtual X server, and xdotool to drive the program in it; decimal-comma
  # locales for the number tests
  xvfb xauth xdotool locales
  # Qt 6; voice notes play through Qt Multimedia
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-svg-dev qt6-multimedia-dev
  # Qt's own dialogs and buttons in the interface language
  qt6-translations-l10n
  # imaging library codecs, metadata and text drawing
  libjpeg62-turbo-dev libturbojpeg0-dev libpng-dev libtiff-dev libmagick++-dev libopenjp2-7-dev
  libexiv2-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core
  # the converter's picture matrices
  libopencv-dev
  # video playback, frame grabbing and AVI writing
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev
  # energy-audit databases; office documents (docx, xlsx)
  libsqlite3-dev sqlite3 libzip-dev libpugixml-dev libxlsxwriter-dev
  # signatures of program updates; scanners (the test backend serves the tests)
  libsodium-dev libsane-dev libsane1
  # shows finished reports and opens templates with the desktop's programs
  xdg-utils
)
if [ "${1:-}" = --tests ]; then
  packages+=(
    # test, benchmark and window-check harness; the style check
    libgtest-dev libgmock-dev libbenchmark-dev x11-utils x11-apps clang-format
    # independent readers used as test peers
    libimage-exiftool-perl exiv2 python3 python3-numpy imagemagick poppler-utils
    python3-ezdxf python3-docx python3-openpyxl python3-pil
    # turn reports and workbooks into PDF to read their text back
    libreoffice-writer-nogui libreoffice-calc-nogui
    # makes test videos; ffprobe reads our AVI files back
    ffmpeg
    # a private sound server with a null sink for the playback tests
    pulseaudio pulseaudio-utils
    # keeps every core busy for scripts/loaded-check.sh
    stress-ng
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# The tests that keep numbers in files free of the user's locale run under
# these two decimal-comma locales.
locales=(it_IT de_DE)
missing_locales=()
for l in "${locales[@]}"; do
  if ! locale -a 2>/dev/null | grep -qix "$l.utf-\?8"; then
    missing_locales+=("$l")
  fi
done

if [ ${#missing[@]} -eq 0 ] && [ ${#missing_locales[@]} -eq 0 ]; then
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    echo "error: missing packages or locales and neither root nor sudo: ${missing[*]} ${missing_locales[*]}" >&2
    exit 1
  fi
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

for l in "${missing_locales[@]}"; do
  echo "Generating locale $l.UTF-8"
  "${as_root[@]}" localedef -i "$l" -c -f UTF-8 -A /usr/share/locale/locale.alias "$l.UTF-8"
done
