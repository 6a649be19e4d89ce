#!/usr/bin/env bash
# How well the perceptual fingerprint tells the same picture from different ones, on real
# photographs from Debian packages (never synthetic pictures):
#   (a) true matches: each photograph made a camera JPEG (quality 92, with EXIF), then put in the
#       forms pictures take: retagged, stripped, recompressed (quality 60 and 75), resized (1/2,
#       1/4, 1600 px), converted (PNG, WebP, TIFF, HEIC), turned (jpegtran and ImageMagick,
#       90/180/270);
#       each form is looked for in all four turns, as the index does, against the camera JPEG;
#   (b) false matches: every pair of different photographs, each form of one against the camera
#       JPEG of every other, at every distance.
# Prints the distances and the counts at the threshold (pictures::kLookalikeDistance), and
# whether the image data's identity held for the retag and the strip.
#
#   bash bench/pictures/lookalike_trial.sh [BUILD_DIR] [WORK_DIR]
# Needs: ImageMagick, jpegtran (libjpeg-turbo-progs), exiftool (libimage-exiftool-perl), heif-enc
# (libheif-examples), python3,
# and the photographs: python3-skimage's data folder and the wallpaper packages listed below,
# fetched with apt-get download and unpacked into WORK_DIR (nothing is installed).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
work=${2:-/tmp/tavrolin-lookalike-trial}
tool=$build/bench/picture_hashes
threshold=$(sed -n 's/.*kLookalikeDistance = \([0-9]*\);.*/\1/p' pictures/perceptual_hash.h)
[ -x "$tool" ] || { echo "build $tool first: cmake --build $build --target picture_hashes" >&2; exit 1; }
mkdir -p "$work/debs" "$work/unpacked" "$work/photos" "$work/forms"

# The photographs (not drawings, renders or patterns) of these packages.
packages=(gnome-backgrounds lomiri-wallpapers lomiri-wallpapers-16.04 lomiri-wallpapers-20.04 ukui-wallpapers
          plasma-workspace-wallpapers)
photographs=(
  usr/share/backgrounds/Bridge_by_Sander_Klootwijk.jpg usr/share/backgrounds/Dragonfly_by_Bolly.jpg
  usr/share/backgrounds/Infinite-Sea_by_Aury88.jpg usr/share/backgrounds/Kleiber_by_Lukas_Baubkus.jpg
  usr/share/backgrounds/Picture_0B_by_freespace.jpg usr/share/backgrounds/Picture_1A_by_freespace.jpg
  usr/share/backgrounds/Wine_by_Jakkub_Mede.jpg usr/share/backgrounds/aitzgorri_by_Aitzol_Berasategi.jpg
  usr/share/backgrounds/analogpattern_by_Peter_Nerlich.jpg usr/share/backgrounds/free_by_Peter_Nerlich.jpg
  usr/share/backgrounds/friends_by_Aitzol_Berasategi.jpg usr/share/backgrounds/greentock_by_Peter_Nerlich.jpg
  usr/share/backgrounds/life_by_Aitzol_Berasategi.jpg usr/share/backgrounds/picosdeeuropa_by_Aitzol_Berasategi.jpg
  usr/share/backgrounds/seeding_by_Clements_Engelhardt.jpg usr/share/backgrounds/sunset_by_Aitzol_Berasategi.jpg
)
for name in BytheWater ColdRipple ColorfulCups DarkestHour EveningGlow FallenLeaf Grey Kite MilkyWay OneStandsOut \
            Path Volna summer_1am; do
  photographs+=("usr/share/wallpapers/$name/contents/images/1920x1080.*")
done
skimage=/usr/lib/python3/dist-packages/skimage/data
skimage_photos=(astronaut.png chelsea.png coffee.png rocket.jpg motorcycle_left.png motorcycle_right.png camera.png
                coins.png hubble_deep_field.jpg moon.png)

if [ ! -d "$work/unpacked/usr" ]; then
  (cd "$work/debs" && apt-get download "${packages[@]}" >/dev/null 2>&1)
  for deb in "$work"/debs/*.deb; do dpkg -x "$deb" "$work/unpacked"; done
fi
sources=()
for p in "${photographs[@]}"; do for f in $work/unpacked/$p; do [ -f "$f" ] && sources+=("$f"); done; done
for p in "${skimage_photos[@]}"; do [ -f "$skimage/$p" ] && sources+=("$skimage/$p"); done
echo "photographs: ${#sources[@]}"

# The camera JPEG of each: at most 3000 px on its long side, quality 92, with EXIF.
make_photo() {
  local source=$1 work=$2
  local name; name=$(basename "${source%.*}")
  [ "$source" != "${source#*/wallpapers/}" ] && name=$(echo "$source" | sed 's|.*/wallpapers/\([^/]*\)/.*|\1|')
  local out=$work/photos/$name.jpg
  [ -f "$out" ] && return 0
  convert "$source" -resize '3000x3000>' -quality 92 "$out"
  exiftool -q -overwrite_original -Make=Canon "-Model=Canon EOS 5D Mark III" "-DateTimeOriginal=2024:06:01 12:00:00" \
           -Orientation#=1 "$out"
}
export -f make_photo
printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -I{} bash -c 'make_photo "$1" "$2"' _ {} "$work"

# The forms of each camera JPEG.
make_forms() {
  local photo=$1 forms=$2
  local n; n=$(basename "${photo%.jpg}")
  local d=$forms/$n
  mkdir -p "$d"
  [ -f "$d/retag.jpg" ] || { cp "$photo" "$d/retag.jpg.tmp" &&
    exiftool -q -overwrite_original -Rating=5 "-Keywords=holiday" "-XMP:Subject=holiday" "-IPTC:Caption-Abstract=a caption" \
             "$d/retag.jpg.tmp" && mv "$d/retag.jpg.tmp" "$d/retag.jpg"; }
  [ -f "$d/strip.jpg" ] || exiftool -q -all= -o "$d/strip.jpg" "$photo"
  [ -f "$d/q60.jpg" ] || convert "$photo" -quality 60 "$d/q60.jpg"
  [ -f "$d/q75.jpg" ] || convert "$photo" -quality 75 "$d/q75.jpg"
  [ -f "$d/half.jpg" ] || convert "$photo" -resize 50% "$d/half.jpg"
  [ -f "$d/quarter.jpg" ] || convert "$photo" -resize 25% "$d/quarter.jpg"
  [ -f "$d/1600.jpg" ] || convert "$photo" -resize 1600x1600 "$d/1600.jpg"
  [ -f "$d/convert.png" ] || convert "$photo" "$d/convert.png"
  [ -f "$d/convert.webp" ] || convert "$photo" -quality 80 "$d/convert.webp"
  [ -f "$d/convert.tif" ] || convert "$photo" -compress lzw "$d/convert.tif"
  [ -f "$d/convert.heic" ] || heif-enc -q 60 -o "$d/convert.heic" "$photo" >/dev/null
  for r in 90 180 270; do
    [ -f "$d/jpegtran$r.jpg" ] || jpegtran -copy all -rotate $r -outfile "$d/jpegtran$r.jpg" "$photo"
    [ -f "$d/magick$r.jpg" ] || convert "$photo" -rotate $r "$d/magick$r.jpg"
  done
}
export -f make_forms
ls "$work"/photos/*.jpg | xargs -P "$(nproc)" -I{} bash -c 'make_forms "$1" "$2"' _ {} "$work/forms"

"$tool" -j 0 "$work"/photos/*.jpg $(find "$work/forms" -type f ! -name done ! -name "*.tmp" | sort) > "$work/hashes.tsv"

python3 - "$work/hashes.tsv" "$threshold" <<'PY'
import sys, collections, itertools
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1])]
threshold = int(sys.argv[2])
photos, forms = {}, collections.defaultdict(dict)
for path, fmt, image, *turns_and_time in rows:
    turns = [int(t, 16) if t != "-" else None for t in turns_and_time[:4]]
    parts = path.split("/")
    if parts[-2] == "photos":
        photos[parts[-1][:-4]] = (image, turns)
    else:
        name = parts[-1]
        forms[parts[-2]][name[:-4] if name.endswith(".jpg") else name] = (image, turns)

def nearest(query, catalogued):
    return min(bin(t ^ catalogued[0]).count("1") for t in query)

print(f"threshold: {threshold} bits of 64; {len(photos)} photographs")
print("\n(a) each form against its own camera JPEG: nearest turn's distance")
kinds = sorted({k for f in forms.values() for k in f})
true_total = true_found = 0
for kind in kinds:
    d = [nearest(forms[n][kind][1], photos[n][1]) for n in photos if kind in forms[n] and forms[n][kind][1][0] is not None]
    found = sum(x <= threshold for x in d)
    true_total += len(d); true_found += found
    same_data = sum(forms[n][kind][0] == photos[n][0] for n in photos if kind in forms[n])
    print(f"  {kind:12s} found {found}/{len(d)}  max {max(d):2d}  mean {sum(d)/len(d):5.2f}  same image data {same_data}/{len(d)}")
print(f"  all forms: {true_found}/{true_total} found as look-alikes")

print("\n(b) different photographs: nearest turn's distance, camera JPEG against camera JPEG, all pairs")
names = sorted(photos)
pairs = [(nearest(photos[a][1], photos[b][1]), a, b) for a, b in itertools.combinations(names, 2)]
pairs.sort()
histogram = collections.Counter(min(d // 4 * 4, 40) for d, _, _ in pairs)
print("  distance histogram:", " ".join(f"{k}-{k+3}:{histogram[k]}" for k in sorted(histogram)))
print(f"  pairs within the threshold: {sum(d <= threshold for d, _, _ in pairs)} of {len(pairs)}")
print("  nearest pairs:", "; ".join(f"{a}~{b} {d}" for d, a, b in pairs[:6]))
cross = [(nearest(forms[a][k][1], photos[b][1]), a, k, b) for a in names for k in forms[a] for b in names
         if b != a and forms[a][k][1][0] is not None]
print(f"  any form of one against the camera JPEG of another: {sum(c[0] <= threshold for c in cross)} of {len(cross)}"
      f" within the threshold; nearest {min(cross)[0]}")
near = collections.Counter(tuple(sorted((a, b))) for d, a, k, b in cross if d <= threshold)
print("  pairs of photographs behind them:", "; ".join(f"{a}~{b} ({n})" for (a, b), n in near.items()) or "none")
for t in range(threshold - 4, threshold + 7):
    tf = sum(nearest(forms[n][k][1], photos[n][1]) <= t for n in photos for k in forms[n] if forms[n][k][1][0] is not None)
    ff = sum(c[0] <= t for c in cross)
    print(f"  at {t:2d}: true {tf}/{true_total}, false {ff}/{len(cross)}")
PY
