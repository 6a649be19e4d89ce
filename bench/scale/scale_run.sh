#!/usr/bin/env bash
# Whole-process figures of tavrolin-cli on a catalogue of N names (default 10,000,000) beside the
# yardsticks of the same jobs: `look` on a sorted text file of the names, `sort -m -u` merging new
# names into it, one copy of the data file, and SQLite (build/bench/sqlite_job) on a database of the
# names. Each tool is timed as a process, median of runs.
# Needs about 1.8 GB in the scratch folder at 10M names (default /tmp/tavrolin-scale).
# With FULL_NAMES=M the catalogue gets M full names beside its 8.3 names as well (bench/scale/
# make_full_names.py, added by tavrolin-cli), and a second table sets list, check and count of
# both kinds beside `look` on all the names, and add of M more full names beside SQLite inserting
# the same rows into a copy of compfile.db in one transaction. About 0.5 GB more for 1M.
#
# Usage: [FULL_NAMES=M] bash bench/scale/scale_run.sh [N] [SCRATCH]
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
read -r ours theirs < <(by_turns_ms 41 '"$cli" --home "$cat" check --name "$probe"' 'look "$probe" "$names"')
row "check NAME" "$ours" "look NAME" "$theirs"
read -r ours theirs < <(by_turns_ms 41 '"$cli" --home "$cat" check --name "$probe"' '"$job" "$db" check "$probe"')
row "check NAME" "$ours" "SQLite" "$theirs"
# A catalogue that only readers open (a copy no writer has opened): its first reader builds the
# table and keeps it in the cache folder, here one of the scratch folder's, which the next map.
rm -rf "$scratch/readers" "$scratch/cache" && cp -a "$scratch/pristine" "$scratch/readers"
XDG_CACHE_HOME=$scratch/cache "$cli" --home "$scratch/readers" check --name "$probe" >/dev/null
read -r ours theirs < <(by_turns_ms 41 'XDG_CACHE_HOME="$scratch/cache" "$cli" --home "$scratch/readers" check --name "$probe"' \
                                       'look "$probe" "$names"')
row "check NAME, only readers open it" "$ours" "look NAME" "$theirs"
rm -rf "$scratch/readers" "$scratch/cache"
read -r ours theirs < <(by_turns_ms 41 '"$cli" --home "$cat" list "$key" -n 16' 'look "$key" "$names"')
row "list KEY -n 16" "$ours" "look KEY" "$theirs"
read -r ours theirs < <(by_turns_ms 41 '"$cli" --home "$cat" list "$key" -n 16' '"$job" "$db" list "$key" 16')
row "list KEY -n 16" "$ours" "SQLite" "$theirs"
peak=$(/usr/bin/time -f %M "$cli" --home "$cat" check --name "$probe" 2>&1 >/dev/null | tail -1)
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

full=${FULL_NAMES:-0}
[ "$full" -gt 0 ] || exit 0
# The mixed catalogue, made once for N and M: the 8.3 one with M full names added to it.
mixed=$scratch/mixed-$n-$full
if [ ! -s "$mixed/done" ]; then
  rm -rf "$mixed" && cp -a "$scratch/pristine" "$mixed"
  python3 bench/scale/make_full_names.py "$full" 1 "$scratch/full.txt"
  python3 bench/scale/make_full_names.py "$full" 2 "$scratch/full-new.txt"
  "$cli" --home "$mixed" add --date 01/01/01 - <"$scratch/full.txt" >/dev/null
  LC_ALL=C sort "$names" "$scratch/full.txt" >"$scratch/mixed-names.txt"
  sync
  echo done >"$mixed/done"
fi
# A copy is another catalogue to the table file, which its first writer's opening builds anew:
# each copy gets that opening (a duplicate add) before anything on it is timed.
fresh_copy() {
  rm -rf "$scratch/mcat" && cp -a "$mixed" "$scratch/mcat" && rm -f "$scratch/mcat/done"
  "$cli" --home "$scratch/mcat" add --date 01/01/01 "$probe" >/dev/null
  sync
}
fresh_copy
mcat=$scratch/mcat all=$scratch/mixed-names.txt
fprobe=$(sed -n "$((full / 3 + 1))p" "$scratch/full.txt")
fkey=${fprobe:0:15} ekey=${probe:0:4}
echo
echo "catalogue of $n 8.3 names and $full full names"
echo
echo "| job | tavrolin-cli | yardstick | | ratio |"
echo "|---|---|---|---|---|"
read -r ours theirs < <(by_turns_ms 41 '"$cli" --home "$mcat" list "$fkey" -n 16' '(look "$fkey" "$all" | head -16) || :')
row "list FULL-KEY -n 16" "$ours" "look KEY | head -16" "$theirs"
read -r ours theirs < <(by_turns_ms 41 '"$cli" --home "$mcat" list "$ekey" -n 16' '(look "$ekey" "$all" | head -16) || :')
row "list 8.3-KEY -n 16" "$ours" "look KEY | head -16" "$theirs"
read -r ours theirs < <(by_turns_ms 41 '"$cli" --home "$mcat" check --name "$fprobe"' 'look "$fprobe" "$all"')
row "check FULL-NAME" "$ours" "look NAME" "$theirs"
read -r ours theirs < <(by_turns_ms 41 '"$cli" --home "$mcat" count' 'wc -l <"$all"')
row "count" "$ours" "wc -l" "$theirs"
# (head ends look early, which then fails: the pipe's failure is no failure of the run.)
# Each add into a fresh copy, the copying not timed; the two by turns.
a=() b=()
for _ in 1 2 3; do
  fresh_copy
  a+=("$(median_ms 1 "$cli" --home "$scratch/mcat" add --date 01/01/01 - <"$scratch/full-new.txt")")
  cp "$mixed/compfile.db" "$scratch/copy.db" && sync
  b+=("$(median_ms 1 "$job" "$scratch/copy.db" full "$scratch/full-new.txt")")
done
rm -f "$scratch/copy.db"
fresh_copy
peak=$(/usr/bin/time -f %M "$cli" --home "$scratch/mcat" add --date 01/01/01 - <"$scratch/full-new.txt" 2>&1 >/dev/null | tail -1)
row "add $full more full names" "$(printf '%s\n' "${a[@]}" | sort -n | sed -n 2p)" "SQLite, one transaction" \
  "$(printf '%s\n' "${b[@]}" | sort -n | sed -n 2p)"
echo
echo "peak memory of the add of $full full names: $((peak / 1024)) MB"
