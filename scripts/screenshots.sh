#!/usr/bin/env bash
# Screenshots of the window program on a virtual X server (Xvfb), as PNG files in a folder (default:
# screenshots/), once for each screen: 1024x768 at scales 1 and 2, and 1280x900 at scales 1.5 and
# 2 (QT_SCALE_FACTOR), each in a subfolder named after it (1024x768-scale1, ...). Each run
# takes the main window, its Help menu, the Resequence dialog, the About box, the help window, the
# Add Files dialog on a folder of pictures (also made larger, in the catalogue's own folder, with a
# long typed path, and with the focus moved on), the Search and Delete dialogs each with a green
# and a red result box, with a long name at their size and made larger, and the Check Card dialog
# on a small card, narrowed to the new pictures, after importing them, and made larger. The program runs in
# a home of its own, with a small catalogue and a folder of pictures made for the purpose, so no
# catalogue of yours is touched. Builds first when the programs are missing. With openbox installed
# the windows get their title bars; without a window manager they are drawn bare. Each shot also
# prints the geometry of the windows on the screen (xdotool), and a window that lies partly off the
# screen fails the run.
#
# Usage: bash scripts/screenshots.sh [FOLDER]
#        TAVROLIN_SCREENS="1024x768:2" bash scripts/screenshots.sh   (other screens: size:scale ...)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
out=$(realpath -m "${1:-screenshots}")

if [ -z "${TAVROLIN_SCREENSHOTS_INSIDE:-}" ]; then
  [ -x "$build/app/tavrolin" ] && [ -x "$build/setup/tavrolin-setup" ] && [ -x "$build/cli/tavrolin-cli" ] ||
    bash scripts/build.sh
  for screen in ${TAVROLIN_SCREENS:-1024x768:1 1280x900:1.5 1280x900:2 1024x768:2}; do
    size=${screen%%:*} scale=${screen#*:}
    echo "== $size at scale $scale"
    xvfb-run -a -s "-screen 0 ${size}x24" env TAVROLIN_SCREENSHOTS_INSIDE=1 QT_SCALE_FACTOR="$scale" \
      SCREEN_SIZE="$size" bash "$0" "$out/$size-scale$scale"
  done
  exit 0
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
for f in beach.jpg harbour.jpg IMG_0042.JPG mother.png notes sunset.jpg PXL_20240612_183512345.MP.jpg \
         IMG-20241213-WA0013.jpg; do
  : >"$HOME/tavro/pics/$f"
done
camera="pics/Phone backup 2024/DCIM/Camera"
mkdir -p "$HOME/tavro/$camera"
for f in IMG_0001.JPG IMG_0002.JPG; do : >"$HOME/tavro/$camera/$f"; done
printf '[TavroLin]\ndir=\\tavro\\pics\\\n' >"$HOME/tavro/TAVRO.INI"
names=(BEACH.GIF HARBOUR.JPG LIGHTHSE.BMP MEADOW.GIF SUNRISE.GIF SUNSET.GIF SUNSET2.JPG TREE.PCX
       WAVES.GIF ZEBRA.JPG)
for i in $(seq 1 12); do names+=("PIC$(printf %05d "$i").GIF"); done
names+=(PXL_20240601_101112345.jpg PXL_20240601_101158230.jpg "Beach day 15 with the children.png")
"$build/cli/tavrolin-cli" add --date 03/06/96 "${names[@]}" >/dev/null

# A camera card for the Check Card dialog: the test photographs under camera names in two
# rolled-over folders, one of them archived already, a copy of it under a phone's long name, a
# look-alike of it, and a picture that does not decode.
card="$HOME/card/DCIM"
mkdir -p "$card/100CANON" "$card/101CANON"
cp tests/pictures/fixtures/chelsea.jpg "$card/100CANON/IMG_0041.JPG"
cp tests/pictures/fixtures/coffee.jpg "$card/100CANON/IMG_0042.JPG"
cp tests/pictures/fixtures/coffee.jpg "$card/101CANON/IMG-20241213-WA0013 from the family chat.jpg"
printf 'not a picture' >"$card/101CANON/IMG_0001.JPG"
# A look-alike, as a messaging app sends a picture on: smaller and compressed anew (with ImageMagick).
if command -v convert >/dev/null; then
  convert tests/pictures/fixtures/coffee.jpg -resize 60% -quality 70 "$card/101CANON/IMG_0042 small.jpg"
fi
"$build/cli/tavrolin-cli" add "$card/100CANON/IMG_0042.JPG" >/dev/null

"$build/app/tavrolin" &
program_pid=$!

main=$(xdotool search --sync --name '^Tavrolin Picture History$' | head -n 1)

# Gives the keyboard to a window: through the window manager when there is one.
focus() {
  if [ -n "$wm_pid" ]; then xdotool windowactivate --sync "$1"; else xdotool windowfocus --sync "$1"; fi
}
# Saves the screen, and prints every mapped window's place (frame included where a window manager
# draws one); one lying partly off the screen fails the run.
offscreen=0
shot() {
  sleep 0.7
  import -window root "$out/$1.png"
  echo "$out/$1.png"
  local id
  for id in $(xdotool search --onlyvisible --classname '^tavrolin$' 2>/dev/null); do
    local x y w h
    eval "$(xwininfo -id "$id" | awk '/Absolute upper-left X/{print "x="$4} /Absolute upper-left Y/{print "y="$4}
                                       /Width:/{print "w="$2} /Height:/{print "h="$2}')"
    # The window manager's frame around the client area.
    local extents left=0 right=0 top=0 bottom=0
    extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
    [ -n "$extents" ] && IFS=, read -r left right top bottom <<<"$extents"
    local fx=$((x - left)) fy=$((y - top)) fw=$((w + left + right)) fh=$((h + top + bottom))
    local where="on screen"
    if [ $fx -lt 0 ] || [ $fy -lt 0 ] || [ $((fx + fw)) -gt "$screen_w" ] || [ $((fy + fh)) -gt "$screen_h" ]; then
      where="OFF SCREEN"
      offscreen=1
    fi
    local name
    name=$(xdotool getwindowname "$id" 2>/dev/null)
    printf '   %-40s %4d,%-4d %4dx%-4d %s\n' "${name:-(no title)}" $fx $fy $fw $fh "$where"
  done
}
screen_w=${SCREEN_SIZE%x*}
screen_h=${SCREEN_SIZE#*x}

# Makes the active dialog larger, as a user dragging its corner would: most of the screen, less
# room for the frame; a dialog that is that large already keeps its size.
enlarge() {
  local dialog
  dialog=$(xdotool getactivewindow)
  xdotool windowmove --sync "$dialog" 8 8 2>/dev/null || true
  xdotool windowsize --sync "$dialog" $((screen_w * 9 / 10)) $((screen_h * 8 / 10)) 2>/dev/null || true
  sleep 0.5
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
enlarge
shot adddlg-larger
# The catalogue's own folder: its files are not offered.
xdotool type --delay 5 "\\TAVRO\\"
xdotool key Return
shot adddlg-home
xdotool key Escape
sleep 0.3

# The path line of a deep folder, reached by a long typed path with a file name: the line keeps
# its start, and Add takes that one file.
focus "$main"
xdotool key ctrl+a
sleep 0.5
xdotool type --delay 5 "\\TAVRO\\PICS\\PHONE BACKUP 2024\\DCIM\\CAMERA\\IMG_0001.JPG"
xdotool key Return
shot adddlg-longpath
# The focus moved on to the file list and then to Add: the ring is not the default button's.
xdotool key Tab
shot adddlg-focus-list
xdotool key Tab Tab Tab Tab
shot adddlg-focus-button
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
# Long names: shortened in the middle at the dialog's size, whole once it is larger.
xdotool key ctrl+a BackSpace
xdotool type --delay 60 "pic00010"
shot search-longnames
enlarge
shot search-larger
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
enlarge
shot delete-larger
xdotool key Escape
sleep 0.3

# The Check Card dialog from its menu item: a card checked, one verdict shown, the new ones
# imported into an archive.
focus "$main"
xdotool key alt+c
sleep 0.7
xdotool type --delay 5 "$HOME/card"
xdotool key Return
sleep 1
shot checkcard
xdotool key alt+s Down
shot checkcard-new
xdotool key Up alt+a
xdotool type --delay 5 "$HOME/archive"
xdotool key alt+i
sleep 1
shot checkcard-imported
enlarge
shot checkcard-larger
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
if [ "$offscreen" -ne 0 ]; then
  echo "a window lay partly off the screen" >&2
  exit 1
fi
