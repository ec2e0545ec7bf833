#!/usr/bin/env bash
# Runs again, as an unprivileged user, the tests that skip themselves as root:
# the superuser reads and writes whatever a file's or folder's mode says, so
# read-only and unreadable files mean nothing to it. CI runs the tests as
# root; this lets it run every test all the same.
#
#   unprivileged_rerun.sh <test program> <gtest filter> [<test program> <gtest filter>]...
#
# Each filter names whole tests ("suite.name:suite.name"); every one must run
# and pass as that user, none may skip. The user ("nobody", or
# TARNVIK_UNPRIVILEGED_USER) gets fresh 0700 folders of its own for HOME,
# TMPDIR and the XDG folders, and a copy of any test program or leak
# suppression file it cannot read where it lies (a clone under /root).
# The environment (the sanitizers' options among it) carries over.
#
# Any process of that user (the test programs, or any other process of a
# shared "nobody") may plant links wherever it can write, so root never
# opens, writes, reads, copies into or changes the owner of a path in a
# folder that user can change: the work folder and everything root puts in it
# (the log, the copies) stay root's, and only the user's own folders are
# given away, empty, and never touched by root again.
#
# Exits 77, which CTest counts as skipped, saying why, when not run as root
# (the tests ran unskipped already) or when the system lets no process drop
# its rights (a container without the capability, no such user, no setpriv).
set -euo pipefail

skip() {
    echo "unprivileged rerun skipped: $*"
    exit 77
}

if [ $# -eq 0 ] || [ $(($# % 2)) -ne 0 ]; then
    echo "usage: $0 <test program> <gtest filter> [<test program> <gtest filter>]..." >&2
    exit 2
fi
programs=() filters=()
while [ $# -gt 0 ]; do
    programs+=("$(readlink -f "$1")") filters+=("$2")
    shift 2
done
if [ "$(id -u)" -ne 0 ]; then
    skip "running as $(id -un), not root: those tests ran as this user already."
fi

user=${TARNVIK_UNPRIVILEGED_USER:-nobody}
command -v setpriv >/dev/null || skip "setpriv (util-linux) is not installed, so rights cannot be dropped."
uid=$(id -u "$user" 2>/dev/null) || skip "there is no user '$user' to drop rights to."
gid=$(id -g "$user")
as_user() {
    setpriv --reuid="$uid" --regid="$gid" --clear-groups -- "$@"
}
if ! reason=$(as_user true 2>&1); then
    skip "this system lets no process drop its rights to '$user' (setpriv: ${reason:-failed})."
fi

# Whether the user can change the folder $1 or one above it: rename it,
# replace it with a link, or add to it. A folder the user can write is safe
# only when it is sticky and not the user's (as /tmp), since there the user
# moves no entry but its own.
user_can_change() {
    local dir
    dir=$(readlink -f "$1") || return 0
    while :; do
        [ "$(stat -c %u "$dir")" -ne "$uid" ] || return 0
        if [ ! -k "$dir" ] && as_user test -w "$dir" 2>/dev/null; then
            return 0
        fi
        [ "$dir" != / ] || return 1
        dir=$(dirname "$dir")
    done
}

# The work folder is root's, in a place the user can reach but not change.
parent=${TMPDIR:-/tmp}
if ! as_user test -x "$parent" 2>/dev/null || user_can_change "$parent"; then
    parent=/tmp
fi
if user_can_change "$parent"; then
    echo "FAILED: $user can change $parent or a folder above it, so no folder there is root's alone"
    exit 1
fi
parent=$(readlink -f "$parent")
work=$(mktemp -d "$parent/tarnvik-unprivileged.XXXXXX")
# rm follows no link it meets inside (not even one the user put in its own
# folders; a hard link there only loses that name), so the user's folders go
# with it safely.
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"

# The user's own folders: made empty in root's folder, then each one given
# away on its own (no -R). Root never looks inside them again: the test
# programs are started in HOME by the user's own process (env -C), and their
# folders are set in that process's environment only, so that nothing root
# runs here (a here-string, a temporary file) makes files in them.
user_dirs=(home tmp config cache data runtime)
for dir in "${user_dirs[@]}"; do
    mkdir "$work/$dir"
    chmod 0700 "$work/$dir"
    chown "$uid:$gid" "$work/$dir"
done
user_environment=(PWD="$work/home" HOME="$work/home" TMPDIR="$work/tmp"
    XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
    XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime")

# Copies of what the user cannot read where it lies go to a folder of root's
# that the user can read but not write, made readable, never given away.
# Root copies only from a place the user cannot change, or the user could put
# a link to any of root's files there first.
mkdir "$work/bin"
chmod 0755 "$work/bin"
copy_for_user() { # <file> <copy> <mode>
    if user_can_change "$(dirname "$1")"; then
        echo "FAILED: $user cannot read $1 but can change its folder, so root makes no copy of it"
        return 1
    fi
    install -m "$3" -- "$1" "$2"
}

# The leak suppressions are read by the user's processes: a copy it can read.
if [[ ${LSAN_OPTIONS:-} =~ suppressions=([^:]*) ]]; then
    suppressions=${BASH_REMATCH[1]}
    if [ -f "$suppressions" ] && ! as_user test -r "$suppressions" 2>/dev/null; then
        copy_for_user "$suppressions" "$work/bin/lsan.supp" 0644
        LSAN_OPTIONS=${LSAN_OPTIONS/"suppressions=$suppressions"/"suppressions=$work/bin/lsan.supp"}
        export LSAN_OPTIONS
    fi
fi

# The log is written through a descriptor root opens in its own folder and
# read back by root from there: the user writes to it but cannot put a link
# in its place.
log="$work/output.txt"
status=0
for i in "${!programs[@]}"; do
    program=${programs[$i]} filter=${filters[$i]}
    run=$program
    if ! as_user test -r "$program" -a -x "$program" 2>/dev/null; then
        # Not reachable by the user where it lies: a copy in root's folder.
        run="$work/bin/$(basename "$program")"
        if ! copy_for_user "$program" "$run" 0755; then
            status=1
            continue
        fi
        echo "$user cannot reach $program: running a copy of it"
    fi
    wanted=$(printf '%s\n' "$filter" | tr ':' '\n' | grep -c .)
    echo "== $(basename "$program") as $(as_user id -un) (uid $uid): $filter"
    if ! as_user env -C "$work/home" "${user_environment[@]}" \
        "$run" --gtest_filter="$filter" --gtest_color=no >"$log" 2>&1; then
        cat "$log"
        echo "FAILED: $(basename "$program") as $user"
        status=1
        continue
    fi
    cat "$log"
    passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$log")
    if grep -q '^\[  SKIPPED \]' "$log" || [ "${passed:-0}" -ne "$wanted" ]; then
        echo "FAILED: $(basename "$program") as $user passed ${passed:-0} of the $wanted tests" \
            "named, the others skipped or not found"
        status=1
    fi
done
exit $status
