#!/usr/bin/env bash
# Runs a Windows program under wine, in a prefix of the build tree's own
# (made once, on first use, whatever runs at the same time), with wine's own
# messages off. ZEPHALON_WINEPREFIX names another prefix.
# ZEPHALON_FILE_SIZE_LIMIT, when set, is a file-size limit in bytes for the
# program alone: wine's server, which keeps the prefix's files, starts
# without it (under it, it would fail), and the program then gets it.
set -u
program=$1
shift
prefix=${ZEPHALON_WINEPREFIX:-$(dirname "$(realpath "$program")")/wineprefix}
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
limit=${ZEPHALON_FILE_SIZE_LIMIT:-}
unset ZEPHALON_FILE_SIZE_LIMIT
[ -n "$limit" ] && ulimit -S -f unlimited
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
if [ -n "$limit" ]; then
  wineserver -p3 > /dev/null 2>&1  # kept a moment after its last program; one already there stays
  exec prlimit --fsize="$limit": wine "$program" "$@"
fi
exec wine "$program" "$@"
