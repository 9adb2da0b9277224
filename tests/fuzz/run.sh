#!/bin/sh
# Runs one fuzzer as a test: first every committed crash input (each once, as a regression
# test), then a search from the committed seeds for the seconds given, at the lowest priority:
# it takes what the other tests leave of the processors (so an input may wait long for them:
# a hang is one that runs 30 s) and says how many inputs it ran. New inputs go to a scratch
# corpus, never into the tree; a crash input found is printed and left for committing.
#   run.sh FUZZER SEEDS CRASHES SECONDS
set -u
. "$(dirname "$0")/../lib.sh"
fuzzer=$1 seeds=$2 crashes=$3 seconds=$4
with_work_dir
inputs=$(find "$crashes" -type f ! -name .keep)
if [ -n "$inputs" ]; then
    # shellcheck disable=SC2086
    "$fuzzer" -runs=1 $inputs || exit 1
fi
mkdir "$work/corpus"
nice -n 19 "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 -print_final_stats=1 \
    -artifact_prefix="$work/" "$work/corpus" "$seeds" 2>"$work/log"
status=$?
tail -n 12 "$work/log"
if [ "$status" != 0 ]; then
    for crash in "$work"/crash-* "$work"/timeout-* "$work"/leak-*; do
        [ -f "$crash" ] || continue
        echo "found: $(basename "$crash"), as hex:"
        od -An -tx1 "$crash" | head -n 20
    done
    exit 1
fi
