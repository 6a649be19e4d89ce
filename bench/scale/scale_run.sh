#!/usr/bin/env bash
# Whole-process figures of tavrolin-cli on a catalogue of N names (default 10,000,000) beside the
# yardsticks of the same jobs: `look` on a sorted text file of the names, `sort -m -u` merging new
# names into it, one copy of the data file, and SQLite (build/bench/sqlite_job) on a database of the
# names. Each tool is timed as a process, median of runs.
# Needs about 1.3 GB in the scratch folder at 10M names (default /tmp/tavrolin-scale).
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

# SQLite doing the same jobs, each a whole process too, on a database of the same names.
job=${SQLITE_JOB:-build/bench/sqlite_job}
[ -x "$job" ] || cmake --build build --target sqlite_job >/dev/null
db=$scratch/names.db
if [ ! -s "$db" ] || [ "$db" -ot "$names" ]; then
  rm -f "$db" "$db-wal" "$db-shm"
  "$job" "$db" make "$names"
fi

# The median of runs of a command, in milliseconds, read from the shell's own clock so that no
# process started for the timing is counted.
median_ms() {
  local runs=$1; shift
  for _ in $(seq "$runs"); do
    local start=${EPOCHREALTIME/./}
    "$@" >/dev/null 2>&1
    echo $(( ${EPOCHREALTIME/./} - start ))
  done | sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]/1000}'
}
# The medians of two commands (each a string for eval) run by turns, so that the machine's drift
# over the runs falls on both alike: prints "A B".
by_turns_ms() {
  local runs=$1 first=$2 second=$3 i start
  local -a a=() b=()
  for i in $(seq "$runs"); do
    start=${EPOCHREALTIME/./}; eval "$first" >/dev/null 2>&1; a+=($(( ${EPOCHREALTIME/./} - start )))
    start=${EPOCHREALTIME/./}; eval "$second" >/dev/null 2>&1; b+=($(( ${EPOCHREALTIME/./} - start )))
  done
  local mid=$(( (runs + 1) / 2 ))
  printf '%s %s\n' "$(printf '%s\n' "${a[@]}" | sort -n | sed -n "${mid}p" | awk '{printf "%.1f", $1/1000}')" \
    "$(printf '%s\n' "${b[@]}" | sort -n | sed -n "${mid}p" | awk '{printf "%.1f", $1/1000}')"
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
key=${probe:0:6}
read -r ours theirs < <(by_turns_ms 41 '"$cli" --home "$cat" check "$probe"' 'look "$probe" "$names"')
row "check NAME" "$ours" "look NAME" "$theirs"
read -r ours theirs < <(by_turns_ms 41 '"$cli" --home "$cat" check "$probe"' '"$job" "$db" check "$probe"')
row "check NAME" "$ours" "SQLite" "$theirs"
read -r ours theirs < <(by_turns_ms 41 '"$cli" --home "$cat" list "$key" -n 16' 'look "$key" "$names"')
row "list KEY -n 16" "$ours" "look KEY" "$theirs"
read -r ours theirs < <(by_turns_ms 41 '"$cli" --home "$cat" list "$key" -n 16' '"$job" "$db" list "$key" 16')
row "list KEY -n 16" "$ours" "SQLite" "$theirs"
peak=$(/usr/bin/time -f %M "$cli" --home "$cat" check "$probe" 2>&1 >/dev/null | tail -1)
add50=$(median_ms 1 "$cli" --home "$cat" add --date 01/01/01 - <"$scratch/new50k.txt")
row "add 50,000 new names" "$add50" "sort -m -u" "$(median_ms 3 sort -m -u -o "$scratch/merged.txt" "$names" "$scratch/new50k.txt")"
# The median of five, each a new name.
median5() { sort -n | sed -n 3p; }
single=$(for i in 1 2 3 4 5; do median_ms 1 "$cli" --home "$cat" add --date 01/01/01 "R000000$i"; echo; done | median5)
row "add one name" "$single" "SQLite" "$(for i in 1 2 3 4 5; do median_ms 1 "$job" "$db" add "R000000$i"; echo; done | median5)"
# Each of the five is followed by those added after it, four down to none.
late=$(for i in 1 2 3 4 5; do median_ms 1 "$cli" --home "$cat" delete "R000000$i"; echo; done | median5)
row "delete one name near the end" "$late" "SQLite" "$(for i in 1 2 3 4 5; do median_ms 1 "$job" "$db" delete "R000000$i"; echo; done | median5)"
del200=$(median_ms 1 "$cli" --home "$cat" delete $(cat "$scratch/del200.txt"))
row "delete 200 names" "$del200" "cp of the data file" "$(median_ms 3 cp "$cat/compfile.dat" "$scratch/copy.dat")"
# A delete is on the disk when it returns; so is this copy.
row "delete 200 names" "$del200" "the same copy, flushed" \
  "$(median_ms 3 dd if="$cat/compfile.dat" of="$scratch/copy.dat" bs=4M conv=fsync status=none)"
rm -f "$scratch/copy.dat"
echo
echo "peak memory of one check: $((peak / 1024)) MB"
