#!/usr/bin/env bash
# `cmake --install` of a build into an empty prefix puts the programs, the help file, the desktop
# entry, the metainfo, the icons (scalable, and 16 to 256 pixels of the size their folder names),
# every man page of docs/man (compressed, as Debian has them), the copyright file and the changelog
# in place, and the desktop's own checkers accept what it put there; the installed tool finds its
# picture decoders' module where it was installed. Then `cpack -G DEB` makes the package of the
# same, and lintian finds no error in it.
# Usage: install_check.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "install_check: $*" >&2; exit 1; }
need=(bin/tavrolin bin/tavrolin-cli bin/tavrolin-setup share/tavrolin/zekhelp.hlp
      share/applications/tavrolin.desktop share/metainfo/org.example.tavrolin.metainfo.xml
      share/icons/hicolor/scalable/apps/tavrolin.svg share/man/man1/tavrolin.1.gz share/man/man1/tavrolin-setup.1.gz
      share/doc/tavrolin/copyright share/doc/tavrolin/changelog.gz)
for page in "$source"/docs/man/*.1; do need+=("share/man/man1/$(basename "$page").gz"); done
for file in "${need[@]}"; do [ -s "$prefix/$file" ] || fail "missing $file"; done
[ -z "$(find "$prefix/share/man" -name '*.1')" ] || fail "a man page is installed uncompressed"

# Each man page is its page of docs/man, compressed without a name or a time stamp (gzip -9n), so
# that a rebuild gives the same bytes.
for page in "$source"/docs/man/*.1; do
  installed=$prefix/share/man/man1/$(basename "$page").gz
  zcat "$installed" | cmp -s - "$page" || fail "$(basename "$installed") is not docs/man/$(basename "$page")"
  gzip -9n -c "$page" | cmp -s - "$installed" || fail "$(basename "$installed") is not compressed with gzip -9n"
done

# The copyright file in Debian's machine-readable format, and a changelog whose newest entry is
# this version.
head -n 1 "$prefix/share/doc/tavrolin/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
zcat "$prefix/share/doc/tavrolin/changelog.gz" | head -n 1 | grep -q "^tavrolin ($version) " ||
  fail "the changelog's newest entry is not version $version"
grep -q '^Keywords=.\+;$' "$prefix/share/applications/tavrolin.desktop" || fail "the desktop entry has no Keywords"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
for size in 16 22 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/tavrolin.png
  [ -s "$png" ] || fail "missing the ${size}x${size} icon"
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "the ${size}x${size} icon is ${width}x${height}"
done

# A check of a picture needs the decoders' module; the first failure says why.
mkdir "$prefix/cat"
"$prefix/bin/tavrolin-cli" --home "$prefix/cat" check "$source/tests/pictures/fixtures/chelsea.jpg" \
  >"$prefix/check.out" 2>"$prefix/check.err" || [ $? -eq 1 ] || fail "the installed tool cannot check a picture: $(cat "$prefix/check.err")"
grep -qx "absent	CHELSEA	.*" "$prefix/check.out" || fail "the installed tool's check of a picture said: $(cat "$prefix/check.out")"
rm -r "$prefix/cat" "$prefix/check.out" "$prefix/check.err"

desktop-file-validate "$prefix/share/applications/tavrolin.desktop" || fail "desktop-file-validate refuses the entry"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.example.tavrolin.metainfo.xml" >/dev/null ||
  fail "appstreamcli refuses the metainfo"
for page in "$prefix"/share/man/man1/*.1.gz; do
  warnings=$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done

# The Debian package, and lintian's judgement of it: no error (its warnings are printed).
cpack -G DEB -B "$prefix/package" --config "$build/CPackConfig.cmake" >"$prefix/cpack.log" 2>&1 ||
  fail "cpack -G DEB failed: $(tail -n 5 "$prefix/cpack.log")"
deb=$(find "$prefix/package" -maxdepth 1 -name 'tavrolin_*.deb' | head -n 1)
[ -n "$deb" ] || fail "cpack made no package"
judged=0
lintian --fail-on error --tag-display-limit 0 "$deb" >"$prefix/lintian.log" 2>&1 || judged=$?
grep -v 'running with root privileges' "$prefix/lintian.log" || true
[ "$judged" -eq 0 ] || fail "lintian found errors in $(basename "$deb")"
echo "installed and accepted: ${#need[@]} files and 8 icons; lintian accepts $(basename "$deb")"
