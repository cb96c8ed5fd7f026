#!/usr/bin/env bash
# Runs a Windows program under wine, in a prefix of the build tree's own
# (made once, on first use, whatever runs at the same time), with wine's own
# messages off. ZEPHALON_WINEPREFIX names another prefix.
set -u
program=$1
shift
prefix=${ZEPHALON_WINEPREFIX:-$(dirname "$(realpath "$program")")/wineprefix}
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -e "$prefix/.made" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -e "$prefix/.made" ]; then
      wineboot --init > /dev/null 2>&1
      wineserver --wait > /dev/null 2>&1
      touch "$prefix/.made"
    fi
  ) 9> "$prefix.lock"
fi
exec wine "$program" "$@"
