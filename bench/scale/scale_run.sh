#!/usr/bin/env bash
# Whole-process figures of tavrolin-cli on a catalogue of N names (default 10,000,000) beside the
# yardsticks of the same jobs: `look` on a sorted text file of the names, `sort -m -u` merging new
# names into it, and one copy of the data file. Each tool is timed as a process, median of runs.
# Needs about 1 GB in the scratch folder at 10M names (default /tmp/tavrolin-scale).
#
# Usage: bash bench/scale/scale_run.sh [N] [SCRATCH]
set -euo pipefail
cd "$(dirname "$0")/../.."
n=${1:-10000000}
scratch=${2:-/tmp/tavrolin-scale}
cli=${CLI:-build/cli/tavrolin-cli}
[ -x "$cli" ] || bash scripts/build.sh
mkdir -p "$scratch"
if [ ! -s "$scratch/pristine/compfile.dat" ] || [ "$(stat -c %s "$scratch/pristine/compfile.dat")" != "$((n * 30))" ]; then
  rm -rf "$scratch/pristine" && mkdir -p "$scratch/pristine"
  python3 bench/scale/make_catalogue.py "$n" "$scratch/pristine"
  mv "$scratch/pristine/names.txt" "$scratch/names.txt"
fi
rm -rf "$scratch/cat" && cp -a "$scratch/pristine" "$scratch/cat"
cat=$scratch/cat names=$scratch/names.txt
seq -f 'Q%07g' 1 50000 >"$scratch/new50k.txt"
shuf -n 200 --random-source=<(yes) "$names" >"$scratch/del200.txt"
probe=$(sed -n "$((n / 3 + 1))p" "$names")

# The median of runs of a command, in milliseconds.
median_ms() {
  local runs=$1; shift
  for _ in $(seq "$runs"); do
    local start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    echo $(( ($(date +%s%N) - start) / 1000 ))
  done | sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]/1000}'
}
row() { printf '| %-38s | %10s ms | %-28s | %10s ms | %5s |\n' "$1" "$2" "$3" "$4" "$(awk -v a="$2" -v b="$4" 'BEGIN {printf "%.2f", a/b}')"; }

first=$(median_ms 1 "$cli" --home "$cat" add --date 01/01/01 "$probe")
echo "catalogue of $n names; the first writer's opening builds the table file: $first ms"
# The copy and the table file are still being written out: flushed now, they do not fall on the
# first flush timed below (on ext4 a file's flush can wait for blocks of others written before).
sync
echo
echo "| job | tavrolin-cli | yardstick | | ratio |"
echo "|---|---|---|---|---|"
row "check NAME" "$(median_ms 21 "$cli" --home "$cat" check "$probe")" "look NAME" "$(median_ms 21 look "$probe" "$names")"
key=${probe:0:6}
row "list KEY -n 16" "$(median_ms 21 "$cli" --home "$cat" list "$key" -n 16)" "look KEY" "$(median_ms 21 look "$key" "$names")"
peak=$(/usr/bin/time -f %M "$cli" --home "$cat" check "$probe" 2>&1 >/dev/null | tail -1)
add50=$(median_ms 1 "$cli" --home "$cat" add --date 01/01/01 - <"$scratch/new50k.txt")
row "add 50,000 new names" "$add50" "sort -m -u" "$(median_ms 3 sort -m -u -o "$scratch/merged.txt" "$names" "$scratch/new50k.txt")"
single=$(for i in 1 2 3 4 5; do echo "$(median_ms 1 "$cli" --home "$cat" add --date 01/01/01 "R000000$i")"; done | sort -n | sed -n 3p)
row "add one name" "$single" "(SQLite: about 15 ms)" "15"
late=$(for i in 5 4 3 2 1; do echo "$(median_ms 1 "$cli" --home "$cat" delete "R000000$i")"; done | sort -n | sed -n 3p)
row "delete one name near the end" "$late" "(SQLite: about 3 ms)" "3"
del200=$(median_ms 1 "$cli" --home "$cat" delete $(cat "$scratch/del200.txt"))
row "delete 200 names" "$del200" "cp of the data file" "$(median_ms 3 cp "$cat/compfile.dat" "$scratch/copy.dat")"
# A delete is on the disk when it returns; so is this copy.
row "delete 200 names" "$del200" "the same copy, flushed" \
  "$(median_ms 3 dd if="$cat/compfile.dat" of="$scratch/copy.dat" bs=4M conv=fsync status=none)"
rm -f "$scratch/copy.dat"
echo
echo "peak memory of one check: $((peak / 1024)) MB"
