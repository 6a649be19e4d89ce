#!/usr/bin/env bash
# Fingerprinting 1,000 camera JPEGs of 12 megapixels (bytes hash, image-data identity and
# perceptual fingerprint, one read of each file, on every core) set side by side, in one run,
# with decoding them at 1/8 scale through `djpeg -scale 1/8` and `xargs -P` on every core.
# The pictures are real photographs (bench/pictures/lookalike_trial.sh's camera JPEGs, or any
# folder of JPEGs given) made camera JPEGs of 4000 x 3000 by bench/pictures/camera_jpegs.sh.
#
#   bash bench/pictures/fingerprint_speed.sh [BUILD_DIR] [PHOTO_DIR] [WORK_DIR] [COUNT]
# Needs ImageMagick, exiftool and djpeg (libjpeg-turbo-progs). Uses about 4 GB in WORK_DIR.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
photos=${2:-/tmp/tavrolin-lookalike-trial/photos}
work=${3:-/tmp/tavrolin-fingerprint-speed}
count=${4:-1000}
tool=$build/bench/picture_hashes
cores=$(nproc)
[ -x "$tool" ] || { echo "build $tool first: cmake --build $build --target picture_hashes" >&2; exit 1; }
bash bench/pictures/camera_jpegs.sh "$photos" "$work" "$count"
files=("$work"/IMG_*.JPG)
files=("${files[@]:0:count}")
echo "$(ls "${files[@]}" | wc -l) JPEGs of $(identify -format '%wx%h' "${files[0]}"), $(du -ch "${files[@]}" | tail -1 | cut -f1) in all; $cores cores"
cat "${files[@]}" > /dev/null  # both runs read from the page cache

djpeg_run() {
  printf '%s\n' "${files[@]}" | xargs -P "$cores" -n 16 sh -c 'for f; do djpeg -scale 1/8 "$f" > /dev/null; done' _
}
ours_run() { "$tool" -j "$cores" "${files[@]}" > /dev/null; }
seconds() { local start end; start=$(date +%s.%N); "$@"; end=$(date +%s.%N); echo "$end - $start" | bc; }

for round in 1 2 3; do
  d=$(seconds djpeg_run)
  o=$(seconds ours_run)
  printf 'round %d: djpeg -scale 1/8 %.2f s, fingerprinting %.2f s, ratio %.2f\n' "$round" "$d" "$o" "$(echo "$o / $d" | bc -l)"
done
