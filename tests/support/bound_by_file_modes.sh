#!/usr/bin/env bash
# Starts a test program bound by file modes as every user is: a process that
# holds the rights to pass over them (the superuser's CAP_DAC_OVERRIDE,
# CAP_DAC_READ_SEARCH and CAP_FOWNER) starts the program with them dropped
# from its bounding and inheritable sets, so the program holds them in no set,
# the permitted one included, and access() honours a mode as open() does.
# The program runs as the same user with the same terminal, descriptors and
# environment as its caller: nothing is handed to anyone else.
#
#   bound_by_file_modes.sh <program> [<argument>]...
#
# Where the rights cannot be dropped (no setpriv, or a process without
# CAP_SETPCAP, as any ordinary user's, which holds none of them anyway) the
# program starts as it is; tests that need the modes to bind skip, saying why.
set -euo pipefail
rights=-dac_override,-dac_read_search,-fowner
if command -v setpriv >/dev/null &&
    setpriv --bounding-set="$rights" --inh-caps="$rights" -- true 2>/dev/null; then
    exec setpriv --bounding-set="$rights" --inh-caps="$rights" -- "$@"
fi
exec "$@"
