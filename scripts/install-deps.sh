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
  # the browser build's C libraries from their Debian sources (zlib's come as .tar.bz2)
  bzip2 xz-utils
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

# The browser player's C libraries: the sources of the very zlib, libdeflate and
# libjpeg-turbo the desktop links (Debian's source packages at the installed
# binaries' versions, Debian's patches applied), which scripts/web compiles to
# WebAssembly with the rest of the C++. Fetched here, once per version, so that
# building never needs the network; emscripten's own ports would download at
# build time, and its libjpeg port is not libjpeg-turbo, whose pictures the
# desktop shows. The machine's apt configuration is left as it is: the source
# lists go to a private folder.
wasm_sources=${RECPLAY_WASM_SOURCES:-/usr/local/src/recplay-wasm}
wanted=()
for pair in zlib:zlib1g-dev libdeflate:libdeflate-dev libjpeg-turbo:libjpeg62-turbo-dev; do
  source=${pair%%:*} binary=${pair#*:}
  version=$(dpkg-query -W -f='${source:Version}' "$binary")
  if [ "$(cat "$wasm_sources/$source/.version" 2>/dev/null)" != "$version" ]; then wanted+=("$source=$version"); fi
done
if ((${#wanted[@]})); then
  echo "fetching sources for the browser build: ${wanted[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ] && [ ! -w "$(dirname "$wasm_sources")" ]; then sudo_cmd=(sudo); fi
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  . /etc/os-release
  mkdir -p "$work/lists/partial" "$work/cache/archives/partial"
  cat >"$work/sources.list" <<LIST
deb-src http://deb.debian.org/debian $VERSION_CODENAME main
deb-src http://deb.debian.org/debian $VERSION_CODENAME-updates main
deb-src http://deb.debian.org/debian-security $VERSION_CODENAME-security main
LIST
  apt_private=(-o "Dir::Etc::SourceList=$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o APT::Sandbox::User="$(id -un)")
  apt-get "${apt_private[@]}" update -qq
  here=$PWD
  for item in "${wanted[@]}"; do
    source=${item%%=*}
    rm -rf "$work/get" && mkdir "$work/get" && cd "$work/get"
    # The installed version while the archive has it, else the archive's newest.
    if ! apt-get "${apt_private[@]}" source -qq --download-only "$item"; then
      echo "$item is no longer in the archive; taking the newest $source"
      apt-get "${apt_private[@]}" source -qq --download-only "$source"
    fi
    # apt checked the files against the archive's signed lists; the uploader's own
    # signature needs a keyring the machine does not have.
    dpkg-source -q --no-check -x ./*.dsc tree >/dev/null
    sed -n 's/^Version: //p' ./*.dsc >tree/.version
    "${sudo_cmd[@]}" mkdir -p "$wasm_sources"
    "${sudo_cmd[@]}" rm -rf "${wasm_sources:?}/$source"
    "${sudo_cmd[@]}" cp -a tree "$wasm_sources/$source"
  done
  cd "$here"
fi
