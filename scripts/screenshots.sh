#!/usr/bin/env bash
# Screenshots of the window program on a virtual X server (Xvfb, 1024x768), as PNG files in a folder
# (default: screenshots/): the main window, its Help menu, the Resequence dialog, the About box, the
# help window, the Add Files dialog on a folder of pictures, and the Search and Delete dialogs each
# with a green and a red result box. The program runs in a home of its own, with a small catalogue
# and a folder of pictures made for the purpose, so no catalogue of yours is touched. Builds first
# when the programs are missing. With openbox installed the windows get their title bars; without a
# window manager they are drawn bare.
#
# Usage: bash scripts/screenshots.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
out=$(realpath -m "${1:-screenshots}")

if [ -z "${TAVROLIN_SCREENSHOTS_INSIDE:-}" ]; then
  [ -x "$build/app/tavrolin" ] && [ -x "$build/setup/tavrolin-setup" ] && [ -x "$build/cli/tavrolin-cli" ] ||
    bash scripts/build.sh
  exec xvfb-run -a -s "-screen 0 1024x768x24" env TAVROLIN_SCREENSHOTS_INSIDE=1 bash "$0" "$out"
fi

mkdir -p "$out"
scratch=$(mktemp -d)
program_pid=""
wm_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

export HOME=$scratch XDG_CONFIG_HOME=$scratch/.config XDG_RUNTIME_DIR=$scratch/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

if command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 &
  wm_pid=$!
  sleep 1
fi

"$build/setup/tavrolin-setup" --quiet

# A folder of pictures for the Add Files dialog, which opens in the folder that TAVRO.INI names,
# and a catalogue of a few names for Search and Delete.
mkdir -p "$HOME/tavro/pics/1995" "$HOME/tavro/pics/misc" "$HOME/tavro/pics/scans 2024"
for f in beach.jpg harbour.jpg IMG_0042.JPG mother.png notes sunset.jpg; do : >"$HOME/tavro/pics/$f"; done
printf '[TavroLin]\ndir=\\tavro\\pics\\\n' >"$HOME/tavro/TAVRO.INI"
names=(BEACH.GIF HARBOUR.JPG LIGHTHSE.BMP MEADOW.GIF SUNRISE.GIF SUNSET.GIF SUNSET2.JPG TREE.PCX
       WAVES.GIF ZEBRA.JPG)
for i in $(seq 1 12); do names+=("PIC$(printf %05d "$i").GIF"); done
"$build/cli/tavrolin-cli" add --date 03/06/96 "${names[@]}" >/dev/null

"$build/app/tavrolin" &
program_pid=$!

main=$(xdotool search --sync --name '^Tavrolin Picture History$' | head -n 1)

# Gives the keyboard to a window: through the window manager when there is one.
focus() {
  if [ -n "$wm_pid" ]; then xdotool windowactivate --sync "$1"; else xdotool windowfocus --sync "$1"; fi
}
shot() {
  sleep 0.7
  import -window root "$out/$1.png"
  echo "$out/$1.png"
}

focus "$main"
shot main

xdotool key alt+h
shot menu-help
xdotool key Escape
sleep 0.3

focus "$main"
xdotool key alt+p
shot resequence
xdotool key Escape
sleep 0.3

focus "$main"
xdotool key alt+h
sleep 0.3
xdotool key a
shot about
xdotool key Return
sleep 0.3

focus "$main"
xdotool key ctrl+a
sleep 0.5
shot adddlg
xdotool key Escape
sleep 0.3

focus "$main"
xdotool key ctrl+f
sleep 0.5
xdotool type --delay 60 "sunset"
xdotool key Return
shot search-found
xdotool type --delay 60 "sunbeam"
xdotool key Return
shot search-notfound
xdotool key Escape
sleep 0.3

focus "$main"
xdotool key ctrl+d
sleep 0.5
xdotool type --delay 60 "tree"
xdotool key Return
shot delete-deleted
xdotool type --delay 60 "tree"
xdotool key Return
shot delete-notfound
xdotool key Escape
sleep 0.3

focus "$main"
xdotool key alt+h
sleep 0.3
xdotool key h
shot help

# Ctrl+X ends the program the ordinary way, which also closes the help window.
focus "$main"
xdotool key ctrl+x
status=0
wait "$program_pid" || status=$?
program_pid=""
if [ "$status" -ne 0 ]; then
  echo "tavrolin ended with $status" >&2
  exit 1
fi
