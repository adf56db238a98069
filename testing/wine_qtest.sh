#!/usr/bin/env bash
# Runs a Qt Test program under Wine and prints its report. Without a console
# Qt Test on Windows reports to the debugger, and Wine hands no QT_*
# variable to a Windows program, so the report goes through a file.
#
# Wine was seen to end a test process at once, before it wrote a word, with
# the status of a killed process, in one cold run out of many. That case
# alone, which no test failure gives (Qt Test writes its report's first
# line before any test runs, and its status counts failures, at most 127),
# runs the program once more, and says so. Any other failure fails.
#
# usage: wine_qtest.sh WINE TEST.exe [ARGUMENT...]
set -uo pipefail
wine=$1 test=$2
shift 2

report=$(mktemp -p . qtest-report.XXXXXX)
trap 'rm -f "$report"' EXIT
run() {
  : >"$report"
  "$wine" "$test" "$@" -o "$(basename "$report"),txt"
}
run "$@"
status=$?
if ((status >= 128)) && [[ ! -s $report ]]; then
  echo "wine_qtest.sh: $(basename "$test") ended with status $status before" \
       "writing its report (Wine ended the process); running it once more" >&2
  run "$@"
  status=$?
fi
cat "$report"
exit "$status"
