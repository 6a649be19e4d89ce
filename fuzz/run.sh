#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ (or $FUZZ_BUILD_DIR) and runs each for a
# fixed number of runs over a working copy of its seed corpus (fuzz/corpus-work/<target>, which
# keeps what the fuzzer learns between runs by hand and is not committed).
#
#   bash fuzz/run.sh                 every target for its short, fixed number of runs (CI)
#   bash fuzz/run.sh 1000000         every target for that many runs
#   bash fuzz/run.sh 0 store_fuzz -max_total_time=600
#                                    one target without a limit of runs (Ctrl+C stops it);
#                                    libFuzzer options may follow the target names
#
# A finding stops the run: libFuzzer writes the input to fuzz/corpus-work/findings/ and the script
# exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
runs=${1:-}
shift || true

targets=()
options=()
for argument in "$@"; do
  if [[ $argument == -* ]]; then options+=("$argument"); else targets+=("$argument"); fi
done

if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTAVROLIN_FUZZ=ON -DTAVROLIN_BENCH=OFF >/dev/null
fi
cmake --build "$build_dir" --target fuzz_targets -j "$(nproc)"

# The short runs of CI: enough for the cheap targets to cover their input space well, and about
# twenty seconds for those that work on files.
declare -A short_runs=([store_fuzz]=20000 [table_fuzz]=2000 [companion_fuzz]=20000 [profile_fuzz]=20000 [chgdrive_fuzz]=20000
                       [keyrule_fuzz]=200000 [filespec_fuzz]=200000 [cutup_fuzz]=200000
                       [picture_jpeg_fuzz]=20000 [picture_png_fuzz]=20000 [picture_webp_fuzz]=20000
                       [picture_heif_fuzz]=3000 [picture_raw_fuzz]=1500 [picture_metadata_fuzz]=20000)
if [ ${#targets[@]} -eq 0 ]; then
  for binary in "$build_dir"/fuzz/*_fuzz; do targets+=("$(basename "$binary")"); done
fi

mkdir -p fuzz/corpus-work/findings
export QT_QPA_PLATFORM=offscreen
# What libraries outside the project keep on purpose is no finding, as in the tests.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/.ci/lsan.supp}
total=0
for target in "${targets[@]}"; do
  work=fuzz/corpus-work/$target
  mkdir -p "$work"
  cp -n fuzz/corpus/"$target"/* "$work"/ 2>/dev/null || true
  count=${runs:-${short_runs[$target]:-10000}}
  limit=(-runs="$count")
  # CI's short runs start from a fixed seed, so that a finding there is found again by the same run
  # here; runs asked for by hand take a new seed each time, to go where those have not been.
  [ -z "$runs" ] && limit+=(-seed="${FUZZ_SEED:-1}")
  [ "$count" = 0 ] && limit=()  # no limit but the options'
  echo "== $target: ${count/#0/unlimited} runs"
  log=$(mktemp)
  findings_before=$(ls fuzz/corpus-work/findings | wc -l)
  if ! "$build_dir/fuzz/$target" "${limit[@]}" -artifact_prefix=fuzz/corpus-work/findings/"$target"- \
       "${options[@]}" "$work" fuzz/corpus/"$target" 2>"$log"; then
    tail -40 "$log"
    rm -f "$log"
    if [ "$(ls fuzz/corpus-work/findings | wc -l)" -gt "$findings_before" ]; then
      echo "$target: a finding, kept in fuzz/corpus-work/findings/" >&2
    else
      echo "$target: stopped without a finding; see above" >&2
    fi
    exit 1
  fi
  done_line=$(grep -E '^Done [0-9]+ runs' "$log" | tail -1 || true)
  echo "   ${done_line:-no summary}"
  executed=$(echo "$done_line" | awk '{print $2}')
  total=$((total + ${executed:-0}))
  rm -f "$log"
done
echo "fuzz executions in all: $total"
