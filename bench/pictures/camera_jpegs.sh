#!/usr/bin/env bash
# Makes COUNT camera JPEGs of 12 megapixels in WORK_DIR (IMG_0000.JPG...), for the whole-command
# figures of pictures: real photographs (the .jpg and .png files of PHOTO_DIR) scaled to
# 4000 x 3000 and saved at quality 92 with a camera's EXIF, 100 different pictures (each
# photograph shifted a little), then copies of them up to the count, since ImageMagick takes
# seconds to make each. Files made already are kept.
#
#   bash bench/pictures/camera_jpegs.sh PHOTO_DIR WORK_DIR COUNT
# Needs ImageMagick and exiftool. About 4 MB a picture.
set -euo pipefail
photos=$1
work=$2
count=$3
mapfile -t sources < <(ls "$photos"/*.jpg "$photos"/*.png 2>/dev/null)
[ ${#sources[@]} -gt 0 ] || { echo "no photographs in $photos" >&2; exit 1; }
mkdir -p "$work"

make_one() {
  local i=$1 source=$2 out=$3
  [ -f "$out" ] && return 0
  convert "$source" -resize '4000x3000^' -gravity center -extent 4000x3000 -roll "+$((i % 97))+$((i % 89))" \
          -quality 92 -sampling-factor 2x2 "$out.tmp.jpg" && mv "$out.tmp.jpg" "$out"
}
export -f make_one
distinct=$((count < 100 ? count : 100))
for ((i = 0; i < distinct; i++)); do
  printf '%s\t%s\t%s\n' "$i" "${sources[i % ${#sources[@]}]}" "$work/IMG_$(printf %04d "$i").JPG"
done | xargs -P "$(nproc)" -L 1 bash -c 'make_one "$0" "$1" "$2"'
for ((i = distinct; i < count; i++)); do
  out=$work/IMG_$(printf %04d "$i").JPG
  [ -f "$out" ] || cp "$work/IMG_$(printf %04d $((i % distinct))).JPG" "$out"
done
if [ ! -f "$work/.tagged" ]; then
  exiftool -q -q -overwrite_original -Make=Canon "-Model=Canon EOS 5D Mark III" "-DateTimeOriginal=2024:06:01 12:00:00" \
           -Orientation#=1 "$work" && touch "$work/.tagged"
fi
