#!/usr/bin/env bash
# Runs the reader's fuzzer for a bounded time, seeded with files the writer
# made; fails on any crash, hang, leak or sanitizer report, and prints the
# input that caused it.
#   boot_ini_fuzz_test.sh FUZZER SEEDER WORK_FOLDER SECONDS
set -euo pipefail
fuzzer=$1 seeder=$2 work=$3 seconds=$4

rm -rf "$work/seeds" "$work/found"
mkdir -p "$work/corpus" "$work/found"
"$seeder" "$work/seeds"

# The corpus is kept between runs of one build folder, so a later run
# starts from what earlier ones reached. -timeout: an input that takes a
# second is a hang (a real boot.ini reads in microseconds).
status=0
"$fuzzer" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/found/" \
  "$work/corpus" "$work/seeds" || status=$?

for input in "$work"/found/*; do
  [[ -f $input ]] || continue
  echo "boot_ini_fuzz_test.sh: failing input $input:"
  od -A d -t x1z -v "$input" | head -n 64
  [[ $status -ne 0 ]] || status=1
done
exit "$status"
