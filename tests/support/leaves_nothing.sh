#!/usr/bin/env bash
# Runs a test program with a temporary folder of its own (TMPDIR) and fails
# when anything is left in that folder once the program has ended: a test
# whose programs end early (a death test's child ends without unwinding)
# must still leave nothing behind. The folder goes either way.
#
#   leaves_nothing.sh <program> [<argument>]...
set -uo pipefail
folder=$(mktemp -d "${TMPDIR:-/tmp}/leaves-nothing-XXXXXX") || exit 1
TMPDIR=$folder "$@"
status=$?
left=$(find "$folder" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort)
rm -rf "$folder"
if [ -n "$left" ]; then
    echo "left in the temporary folder:"
    echo "$left"
    exit 1
fi
exit "$status"
