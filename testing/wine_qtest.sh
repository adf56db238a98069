#!/usr/bin/env bash
# Runs a Qt Test program under Wine and prints its report. Without a console
# Qt Test on Windows reports to the debugger, and Wine hands no QT_*
# variable to a Windows program, so the report goes through a file.
#
# usage: wine_qtest.sh WINE TEST.exe [ARGUMENT...]
set -uo pipefail
wine=$1 test=$2
shift 2

report=$(mktemp -p . qtest-report.XXXXXX)
trap 'rm -f "$report"' EXIT
"$wine" "$test" "$@" -o "$(basename "$report"),txt"
status=$?
cat "$report"
exit "$status"
