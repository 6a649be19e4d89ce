#!/usr/bin/env bash
# Installs what building, running and testing Tavrolin needs on Debian 12, and nothing when it is
# all there already. Run as root, or as a user who may use sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config       # the build
  clang libclang-rt-14-dev                            # the fuzz targets (libFuzzer)
  libgtest-dev libgmock-dev libbenchmark-dev          # tests and benchmarks
  libsqlite3-dev                                      # the companion store of full names; the benchmarks' yardstick
  libcli11-dev                                        # tavrolin-cli's argument parser
  libxxhash-dev                                       # checksums of the store's journal
  libexiv2-dev                                        # pictures: date taken, camera, orientation
  libjpeg62-turbo-dev libpng-dev libwebp-dev          # pictures: their decoders (JPEG at reduced scale), and the
  libheif-dev libraw-dev libtiff-dev                  #   thumbnails' encoder; HEIC/AVIF; camera raw previews; TIFF
  libjpeg-turbo-progs libheif-examples                # the picture tests' turned and HEIC copies; djpeg, the yardstick
  libimage-exiftool-perl                              # the picture benchmarks' retagged and stripped copies
  unicode-data                                        # CaseFolding.txt, made into the names' case-fold table
  libutf8proc-dev                                     # the composed form (NFC) of names, before they are folded
  libicu-dev                                          # the tests' check of that table against ICU's folding
  qt6-base-dev libgl-dev qt6-svg-dev                  # the window program; its icons drawn from SVG
  appstream desktop-file-utils groff-base             # checks of the installed metainfo, desktop entry and man pages
  dpkg-dev lintian                                    # cpack -G DEB (dpkg-shlibdeps), and the check of its package
  xvfb xauth x11-apps x11-utils xdotool imagemagick openbox  # screenshots of the windows, with title bars
  fonts-dejavu-core                                   # a font the dialogs are laid out in
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
