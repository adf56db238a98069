#!/usr/bin/env bash
# Runs a GoogleTest program under Wine (the core tests' emulator, listing
# and running them), its output passed on as it wrote it.
#
# Wine was seen to end a test process at once, before it wrote a word, in
# one cold run out of many (as testing/wine_qtest.sh says of the Qt Test
# programs). That case alone, which no test failure gives (GoogleTest writes
# a line before any test runs, and a crash says so on the error output: see
# gtest_main.cpp), runs the program once more, and says so. Any other
# failure fails.
#
# usage: wine_gtest.sh WINE TEST.exe [ARGUMENT...]
set -uo pipefail
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
"$@" >"$out" 2>"$err"
status=$?
if ((status != 0)) && [[ ! -s $out && ! -s $err ]]; then
  echo "wine_gtest.sh: $(basename "$2") ended with status $status before" \
       "writing a word (Wine ended the process); running it once more" >&2
  "$@" >"$out" 2>"$err"
  status=$?
fi
cat "$out"
cat "$err" >&2
exit "$status"
