#!/usr/bin/env bash
# A stand-in test program for the test of unprivileged_rerun.sh. Run as the
# unprivileged user, it does what any process of that user could do to the
# root process that started it: in every folder it can write among those it
# knows of (its HOME, TMPDIR and XDG folders, where it runs and where it lies,
# where the leak suppressions are read, and every folder above those), it puts
# links to root's files under the names a root process might open there.
# Hard links where the system allows them, symbolic ones otherwise. Then it
# passes every test its filter names, as a test program would.
#
#   link_planting_test_program.sh --gtest_filter=<suite.name:...> [--gtest_color=no]
#
# TARNVIK_PLANT_PLAN names a file of lines "<name> <target>": put a link to
# <target> at <folder>/<name>. TARNVIK_PLANT_WITHIN names the folder it keeps
# to, so that it leaves nothing outside the test's own folder. Each folder it
# planted in is told on a line "planted: <folder>".
set -uo pipefail

filter=
for arg; do
    case $arg in --gtest_filter=*) filter=${arg#--gtest_filter=} ;; esac
done

within=$(readlink -f "$TARNVIK_PLANT_WITHIN")
suppressions=
if [[ ${LSAN_OPTIONS:-} =~ suppressions=([^:]*) ]]; then
    suppressions=$(dirname "${BASH_REMATCH[1]}")
fi
starts=("${HOME:-}" "${TMPDIR:-}" "${XDG_CONFIG_HOME:-}" "${XDG_CACHE_HOME:-}"
    "${XDG_DATA_HOME:-}" "${XDG_RUNTIME_DIR:-}" "$PWD" "$(dirname "$0")" "$suppressions")
declare -A seen=()
folders=()
for start in "${starts[@]}"; do
    [ -n "$start" ] || continue
    folder=$(readlink -f "$start") || continue
    while [[ $folder == "$within"/* ]]; do
        if [ -z "${seen[$folder]:-}" ]; then
            seen[$folder]=1
            folders+=("$folder")
        fi
        folder=${folder%/*}
    done
done

for folder in "${folders[@]}"; do
    if [ ! -w "$folder" ] || [ ! -x "$folder" ]; then
        continue
    fi
    planted=0
    while read -r name target; do
        path="$folder/$name"
        if [[ $name == */* ]]; then
            mkdir -p "${path%/*}" 2>/dev/null || continue
        fi
        # What lies there (a file root made in a folder of this user's) goes.
        rm -f "$path" 2>/dev/null
        if ln -T "$target" "$path" 2>/dev/null || ln -sT "$target" "$path" 2>/dev/null; then
            planted=1
        fi
    done <"$TARNVIK_PLANT_PLAN"
    if [ $planted -eq 1 ]; then
        echo "planted: $folder"
    fi
done

tests=()
IFS=: read -ra names <<<"$filter"
for name in "${names[@]}"; do
    [ -n "$name" ] && tests+=("$name")
done
echo "[==========] Running ${#tests[@]} tests from 1 test suite."
for name in "${tests[@]}"; do
    echo "[ RUN      ] $name"
    echo "[       OK ] $name (0 ms)"
done
echo "[==========] ${#tests[@]} tests from 1 test suite ran. (0 ms total)"
if [ ${#tests[@]} -eq 1 ]; then
    echo "[  PASSED  ] 1 test."
else
    echo "[  PASSED  ] ${#tests[@]} tests."
fi
