#!/usr/bin/env bash
# Screenshots of the Search and Delete dialogs of the window program under Xvfb, each with a green
# and a red result box, on a small catalogue made for the purpose in a throw-away home folder.
#
#   scripts/screenshot-finddlg.sh [OUTDIR] [BUILDDIR]
#
# OUTDIR defaults to BUILDDIR/screenshots-finddlg, BUILDDIR to build-finddlg in the repository.
# Needs xvfb-run, xdotool and ImageMagick's import (scripts/install-deps.sh installs them). With
# openbox installed the dialogs get their title bars; without a window manager they are drawn bare.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$repo/build-finddlg}
out=${1:-$build/screenshots-finddlg}
mkdir -p "$out"
out=$(cd "$out" && pwd)

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$repo" -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target tavrolin tavrolin-cli >/dev/null

# A home of its own: the default catalogue folder C:\tavro is ~/tavro.
home=$(mktemp -d /tmp/tavrolin-shots-XXXXXX)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/tavro"
names=(BEACH.GIF HARBOUR.JPG LIGHTHSE.BMP MEADOW.GIF SUNRISE.GIF SUNSET.GIF SUNSET2.JPG TREE.PCX
       WAVES.GIF ZEBRA.JPG)
for i in $(seq 1 12); do names+=("PIC$(printf %05d "$i").GIF"); done
HOME=$home XDG_CONFIG_HOME=$home/.config "$build/cli/tavrolin-cli" --home "$home/tavro" add --date 03/06/96 \
  "${names[@]}" >/dev/null

export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home/run TAVROLIN_BIN=$build/app/tavrolin OUT=$out
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1024x768x24" bash -euo pipefail -c '
  wm=""
  if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
  fi

  # Waits for a window of that title and gives it the keyboard.
  window() {
    local id=""
    for _ in $(seq 1 100); do
      id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1) && [ -n "$id" ] && break
      sleep 0.1
    done
    [ -n "$id" ] || { echo "no window \"$1\"" >&2; exit 1; }
    if [ -n "$wm" ]; then xdotool windowactivate --sync "$id"; else xdotool windowfocus --sync "$id"; fi
    sleep 0.3
  }
  shot() { sleep 0.5; import -window root "$OUT/$1"; }

  "$TAVROLIN_BIN" &
  program=$!
  window "Tavrolin Picture History"

  xdotool key ctrl+f
  window "Search For a Match"
  xdotool type --delay 60 "sunset"; xdotool key Return
  shot search-found.png
  xdotool type --delay 60 "sunbeam"; xdotool key Return
  shot search-notfound.png
  xdotool key Escape
  window "Tavrolin Picture History"

  xdotool key ctrl+d
  window "Delete Item from History"
  xdotool type --delay 60 "tree"; xdotool key Return
  shot delete-deleted.png
  xdotool type --delay 60 "tree"; xdotool key Return
  shot delete-notfound.png
  xdotool key Escape
  window "Tavrolin Picture History"

  xdotool key ctrl+x
  wait "$program"
  [ -z "$wm" ] || kill "$wm"
'
ls "$out"/*.png
