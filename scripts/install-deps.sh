#!/usr/bin/env bash
# Installs every Debian 12 package the project needs. Idempotent: it only calls
# apt-get when a package is missing, and then runs `apt-get update` once.
set -euo pipefail

packages=(
  # toolchain
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config git clang-format
  # format library
  zlib1g-dev libdeflate-dev libjpeg62-turbo-dev libpng-dev
  # rectool
  nlohmann-json3-dev
  # rectool export: FFmpeg's libraries
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  # the player: windows, sound output, reading WAV files
  qt6-base-dev libgl-dev libsdl2-dev libsndfile1-dev
  # playing faster or slower with the pitch kept (the player and the export)
  libsoundtouch-dev
  # the translations: lupdate and lrelease, CMake's Qt6::LinguistTools
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  # CJK fonts of the kinds recordings name (drawing/windows_fonts.json): Song
  # (Ming) for 宋体, Kai for 楷体, Hei for 黑体
  fonts-arphic-uming fonts-arphic-ukai fonts-wqy-zenhei
  # rectool text: reading the text on screen (Tesseract 5, English and Chinese data)
  libtesseract-dev libleptonica-dev parallel tesseract-ocr-eng tesseract-ocr-chi-sim
  # rectool site: the search index folds text as the browser does (NFKC, lower case)
  libicu-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the end-to-end test: a virtual X server to show the player on (xauth for xvfb-run)
  xvfb xauth
  # the install test: the Debian package's dependencies, the desktop entry's
  # check, the man pages' rendering
  dpkg-dev desktop-file-utils groff-base
  # the browser player: emscripten (its optimizer needs acorn), node and npm for
  # the page's packages, Chromium and Firefox for its tests
  emscripten node-acorn nodejs chromium firefox-esr
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
