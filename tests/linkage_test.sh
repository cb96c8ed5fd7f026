#!/usr/bin/env bash
# The program needs the C library alone: no C++ runtime, no libm. The .deb
# then depends on libc6 only, and a machine without libstdc++ runs it. A
# function-local static with a non-constant initialiser is enough to pull
# the runtime in (its thread-safe guard), which no other test would notice.
#
#   tests/linkage_test.sh PROGRAM
set -u
. "$(dirname "$0")/needs.sh"
needs readelf
needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
case $needed in
  "libc.so.6 ") echo "the program needs: $needed" ;;
  *) echo "FAIL: the program needs: $needed(the C library alone expected)"; exit 1 ;;
esac
