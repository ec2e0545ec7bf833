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
# TARNVIK_UNPRIVILEGED_USER) gets a fresh 0700 folder of its own for HOME,
# TMPDIR and the XDG folders, and a copy of any test program or leak
# suppression file it cannot read where it lies (a clone under /root).
# The environment (the sanitizers' options among it) carries over.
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

# A folder of the user's own, in a place it can reach.
parent=${TMPDIR:-/tmp}
as_user test -x "$parent" -a -w "$parent" 2>/dev/null || parent=/tmp
work=$(mktemp -d "$parent/tarnvik-unprivileged.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/tmp" "$work/config" "$work/cache" "$work/data" "$work/runtime" \
    "$work/bin"
chown -R "$uid:$gid" "$work"
chmod 0700 "$work" "$work/home" "$work/tmp" "$work/config" "$work/cache" "$work/data" \
    "$work/runtime"
export HOME="$work/home" TMPDIR="$work/tmp" XDG_CONFIG_HOME="$work/config" \
    XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"

# The leak suppressions are read by the user's processes: a copy it can read.
if [[ ${LSAN_OPTIONS:-} =~ suppressions=([^:]*) ]]; then
    suppressions=${BASH_REMATCH[1]}
    if [ -f "$suppressions" ] && ! as_user test -r "$suppressions" 2>/dev/null; then
        cp "$suppressions" "$work/lsan.supp"
        chown "$uid:$gid" "$work/lsan.supp"
        LSAN_OPTIONS=${LSAN_OPTIONS/"suppressions=$suppressions"/"suppressions=$work/lsan.supp"}
        export LSAN_OPTIONS
    fi
fi

cd "$work/home"
status=0
for i in "${!programs[@]}"; do
    program=${programs[$i]} filter=${filters[$i]}
    run=$program
    if ! as_user test -r "$program" -a -x "$program" 2>/dev/null; then
        # Not reachable by the user where it lies: a copy in its own folder.
        run="$work/bin/$(basename "$program")"
        cp "$program" "$run"
        chown "$uid:$gid" "$run"
        echo "$user cannot reach $program: running a copy of it"
    fi
    wanted=$(tr ':' '\n' <<<"$filter" | grep -c .)
    echo "== $(basename "$program") as $(as_user id -un) (uid $uid): $filter"
    log="$work/output.txt"
    if ! as_user "$run" --gtest_filter="$filter" --gtest_color=no >"$log" 2>&1; then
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
