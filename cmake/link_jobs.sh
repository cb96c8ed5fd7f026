#!/bin/sh
# The links' launcher: a link whose link-time optimisation runs at most
# ZEPHALON_LINK_JOBS jobs at a time (the Makefile sets it to JOBS).
#
#   link_jobs.sh OPTION DEFAULT LINK_COMMAND...
#
# runs LINK_COMMAND with OPTION and the number after it (-flto=4 for g++,
# -flto-jobs=4 for clang), or with DEFAULT (-flto=auto, -flto-jobs=0: every
# core) when ZEPHALON_LINK_JOBS is unset or empty. The number changes how
# long a link takes, never the bytes it makes.
option=$1
default=$2
shift 2
if [ -n "${ZEPHALON_LINK_JOBS:-}" ]; then
  exec "$@" "$option$ZEPHALON_LINK_JOBS"
fi
exec "$@" "$default"
