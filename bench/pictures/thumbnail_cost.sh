#!/usr/bin/env bash
# What keeping thumbnails costs an add: `tavrolin-cli add` of COUNT camera JPEGs of 12 megapixels
# (bench/pictures/camera_jpegs.sh) into a new catalogue, with its thumbnails and with
# --no-thumbnails, for one build or for two set side by side (another branch's, or one from
# before a change), by turns, so that both meet the machine in the same state. The files are
# read from the page cache.
#
#   bash bench/pictures/thumbnail_cost.sh [BUILD_DIR] [OTHER_BUILD_DIR] [PHOTO_DIR] [WORK_DIR] [COUNT] [ROUNDS]
# PHOTO_DIR: real photographs (.jpg or .png), by default those of python3-skimage's data folder.
# Uses about 4 MB a picture in WORK_DIR.
set -euo pipefail
cd "$(dirname "$0")/../.."
builds=("${1:-build}")
[ -n "${2:-}" ] && builds+=("$2")
photos=${3:-}
work=${4:-/tmp/tavrolin-thumbnail-cost}
count=${5:-3000}
rounds=${6:-3}
for build in "${builds[@]}"; do
  [ -x "$build/cli/tavrolin-cli" ] || { echo "build $build/cli/tavrolin-cli first" >&2; exit 1; }
done
if [ -z "$photos" ]; then  # the photographs among its pictures (not its patterns and drawings)
  photos=$work/photos
  mkdir -p "$photos"
  for p in astronaut.png chelsea.png coffee.png rocket.jpg motorcycle_left.png motorcycle_right.png camera.png \
           coins.png hubble_deep_field.jpg moon.png; do
    ln -sf "/usr/lib/python3/dist-packages/skimage/data/$p" "$photos/$p"
  done
fi
bash bench/pictures/camera_jpegs.sh "$photos" "$work/pictures" "$count"
files=("$work"/pictures/IMG_*.JPG)
files=("${files[@]:0:count}")
echo "$(ls "${files[@]}" | wc -l) JPEGs, $(du -ch "${files[@]}" | tail -1 | cut -f1) in all; $(nproc) cores"
cat "${files[@]}" > /dev/null

# Seconds for one add into a new catalogue; extra arguments go to add.
add_seconds() {
  local build=$1; shift
  local home=$work/home
  rm -rf "$home" && mkdir -p "$home"
  local start end
  start=$(date +%s.%N)
  "$build/cli/tavrolin-cli" --home "$home" add "$@" "${files[@]}" > /dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

for ((round = 1; round <= rounds; round++)); do
  for build in "${builds[@]}"; do
    with=$(add_seconds "$build")
    without=$(add_seconds "$build" --no-thumbnails)
    printf 'round %d, %s: with thumbnails %.2f s, --no-thumbnails %.2f s\n' "$round" "$build" "$with" "$without"
  done
done
rm -rf "$work/home"
