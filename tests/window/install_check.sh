#!/usr/bin/env bash
# `cmake --install` of a build into an empty prefix puts the programs, the help file, the desktop
# entry, the metainfo, the icons (scalable, and 16 to 256 pixels of the size their folder names)
# and every man page of docs/man in place, and the desktop's own checkers accept what it put there.
# Usage: install_check.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "install_check: $*" >&2; exit 1; }
need=(bin/tavrolin bin/tavrolin-cli bin/tavrolin-setup share/tavrolin/zekhelp.hlp
      share/applications/tavrolin.desktop share/metainfo/org.example.tavrolin.metainfo.xml
      share/icons/hicolor/scalable/apps/tavrolin.svg share/man/man1/tavrolin.1 share/man/man1/tavrolin-setup.1)
for page in "$source"/docs/man/*.1; do need+=("share/man/man1/$(basename "$page")"); done
for file in "${need[@]}"; do [ -s "$prefix/$file" ] || fail "missing $file"; done

# A PNG's width and height are the big-endian words at bytes 16 and 20.
for size in 16 22 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/tavrolin.png
  [ -s "$png" ] || fail "missing the ${size}x${size} icon"
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "the ${size}x${size} icon is ${width}x${height}"
done

desktop-file-validate "$prefix/share/applications/tavrolin.desktop" || fail "desktop-file-validate refuses the entry"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.example.tavrolin.metainfo.xml" >/dev/null ||
  fail "appstreamcli refuses the metainfo"
for page in "$prefix"/share/man/man1/*.1; do
  warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done
echo "installed and accepted: ${#need[@]} files and 8 icons"
