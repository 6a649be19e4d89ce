#!/usr/bin/env bash
# Screenshot of the Add Files dialog of the window program under Xvfb (1024x768): the program runs
# in a throw-away home whose folder \tavro\pics\ holds a few pictures and subfolders, Ctrl+A opens
# the dialog there, and the whole screen is written as a PNG.
#
#   scripts/screenshot-adddlg.sh [PNG] [BUILDDIR]
#
# PNG defaults to BUILDDIR/screenshots-adddlg/adddlg.png, BUILDDIR to build-adddlg in the
# repository. Needs xvfb-run, xdotool and ImageMagick's import (scripts/install-deps.sh has them).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$repo/build-adddlg}
out=${1:-$build/screenshots-adddlg/adddlg.png}
mkdir -p "$(dirname "$out")"
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$repo" -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target tavrolin >/dev/null

# A home of its own: the default catalogue folder C:\tavro is ~/tavro, and the dialog opens in the
# folder that the home INI file names.
home=$(mktemp -d /tmp/tavrolin-shots-XXXXXX)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/tavro/pics/1995" "$home/tavro/pics/misc" "$home/tavro/pics/scans 2024"
for f in beach.jpg harbour.jpg IMG_0042.JPG mother.png notes sunset.jpg; do : >"$home/tavro/pics/$f"; done
printf '[TavroLin]\ndir=\\tavro\\pics\\\n' >"$home/tavro/TAVRO.INI"

export HOME=$home XDG_CONFIG_HOME=$home/.config TAVROLIN_BIN=$build/app/tavrolin OUT=$out
xvfb-run -a -s "-screen 0 1024x768x24" bash -euo pipefail -c '
  # Waits for a window of that title and gives it the keyboard.
  window() {
    local id=""
    for _ in $(seq 1 100); do
      id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1) && [ -n "$id" ] && break
      sleep 0.1
    done
    [ -n "$id" ] || { echo "no window \"$1\"" >&2; exit 1; }
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    sleep 0.3
  }

  "$TAVROLIN_BIN" &
  program=$!
  window "Tavrolin Picture History"
  xdotool key ctrl+a
  window "Add File\(s\) To History"
  sleep 0.5
  import -window root "$OUT"
  xdotool key Escape
  sleep 0.3
  window "Tavrolin Picture History"
  xdotool key ctrl+x
  wait "$program"
'
echo "$out"
