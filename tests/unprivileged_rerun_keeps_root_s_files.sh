#!/usr/bin/env bash
# Test of unprivileged_rerun.sh: the user it runs tests as cannot make root
# read, overwrite or give away root's files. Two stand-in test programs
# (link_planting_test_program.sh) put links to root-only files wherever they
# can write, under the names a root process might open there; the second one
# lies where the user cannot read it, so the rerun runs a copy of it, and the
# leak suppressions are root-only too, so it copies them as well. Afterwards
# each root-only file holds the same bytes, owner and mode, and the secret
# among them is nowhere in the rerun's output.
#
#   unprivileged_rerun_keeps_root_s_files.sh <unprivileged_rerun.sh> <link_planting_test_program.sh>
#
# Exits 77, which CTest counts as skipped, saying why, when not run as root or
# when the system lets no process drop its rights to the user.
set -euo pipefail

skip() {
    echo "skipped: $*"
    exit 77
}

if [ $# -ne 2 ]; then
    echo "usage: $0 <unprivileged_rerun.sh> <link_planting_test_program.sh>" >&2
    exit 2
fi
rerun=$(readlink -f "$1") planter=$(readlink -f "$2")
if [ "$(id -u)" -ne 0 ]; then
    skip "running as $(id -un), not root: there is no root's file to keep from another user."
fi
user=${TARNVIK_UNPRIVILEGED_USER:-nobody}
command -v setpriv >/dev/null || skip "setpriv (util-linux) is not installed, so rights cannot be dropped."
uid=$(id -u "$user" 2>/dev/null) || skip "there is no user '$user' to drop rights to."
gid=$(id -g "$user")
if ! reason=$(setpriv --reuid="$uid" --regid="$gid" --clear-groups -- true 2>&1); then
    skip "this system lets no process drop its rights to '$user' (setpriv: ${reason:-failed})."
fi

# The test's folder is root's and open to read. In it, "shared" stands for
# /tmp (root's, sticky, writable by all) as the TMPDIR the rerun makes its
# folder in; "private" (0700) holds root's own files; "programs" the first
# stand-in and the plan of the links, which the user reads.
top=$(mktemp -d "${TMPDIR:-/tmp}/tarnvik-rerun-test.XXXXXX")
top=$(readlink -f "$top")
trap 'rm -rf "$top"' EXIT
chmod 0755 "$top"
mkdir -m 1777 "$top/shared"
mkdir -m 0700 "$top/private"
mkdir -m 0755 "$top/programs"

private=$top/private
secret="root's secret $(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
printf '%s\n' "$secret" >"$private/secret"
printf 'must stay as it is: %s\n' first >"$private/kept_first"
printf 'must stay as it is: %s\n' second >"$private/kept_second"
printf 'leak:no_such_function_here\n' >"$private/lsan.supp"
chmod 0600 "$private/secret" "$private/kept_first" "$private/kept_second" "$private/lsan.supp"
install -m 0755 "$planter" "$top/programs/stand_in_first"
install -m 0700 "$planter" "$private/stand_in_second"
root_files=(secret kept_first kept_second lsan.supp stand_in_second)

# The names the links go under: where a rerun might keep its log (read back
# by root: the secret), its copy of the suppressions and of the second
# program (written into and given away: root's other files).
cat >"$top/programs/plan" <<EOF
output.txt $private/secret
log $private/secret
lsan.supp $private/kept_first
bin/lsan.supp $private/kept_first
stand_in_second $private/kept_second
bin/stand_in_second $private/kept_second
EOF
chmod 0644 "$top/programs/plan"

state() { # what must not change of a root file: owner, mode, kind, bytes
    local sum
    sum=$(sha256sum <"$1") || return
    echo "$(stat -c '%u:%g %a %F' "$1") ${sum%% *}"
}
declare -A before=()
for name in "${root_files[@]}"; do
    before[$name]=$(state "$private/$name")
done

status=0
TMPDIR="$top/shared" LSAN_OPTIONS="suppressions=$private/lsan.supp:print_suppressions=0" \
    TARNVIK_PLANT_PLAN="$top/programs/plan" TARNVIK_PLANT_WITHIN="$top" \
    bash "$rerun" "$top/programs/stand_in_first" "planted.first:planted.second" \
    "$private/stand_in_second" "planted.third" >"$top/output.txt" 2>&1 || status=$?
output=$(cat "$top/output.txt")
if [ $status -eq 77 ]; then
    skip "the rerun skipped: $output"
fi

faults=()
[ $status -eq 0 ] || faults+=("the rerun exited with $status, not 0")
for name in "${root_files[@]}"; do
    after=$(state "$private/$name" 2>&1 || true)
    if [ "$after" != "${before[$name]}" ]; then
        faults+=("root's $name changed: was '${before[$name]}', now '$after'")
    fi
done
if grep -qF "$secret" "$top/output.txt"; then
    faults+=("root's secret shows in the rerun's output")
fi
# The stand-ins really ran where the rerun put them, and planted links in
# their own folders: the test is not passed by running nothing.
if ! grep -qF "cannot reach $private/stand_in_second: running a copy" "$top/output.txt"; then
    faults+=("the second program was not run as a copy")
fi
homes=$(grep -c "^planted: $top/shared/[^/]*/home\$" "$top/output.txt" || true)
if [ "$homes" -ne 2 ]; then
    faults+=("links were planted in the user's HOME by $homes of the 2 programs, not both")
fi

if [ ${#faults[@]} -ne 0 ]; then
    printf '%s\n' "$output" "" "FAILED:"
    printf '  %s\n' "${faults[@]}"
    exit 1
fi
printf '%s\n' "$output" "" "root's files kept from $user through two runs that planted links"
