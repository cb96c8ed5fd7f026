#!/usr/bin/env bash
# The link-time optimisation of a link runs as many jobs at a time as
# ZEPHALON_LINK_JOBS says (the Makefile sets it to JOBS): two small objects
# compiled for it, as the Release build compiles its own, are linked through
# the links' launcher with g++, which then runs its whole-program pass for
# that many jobs; without it, for every core (-flto=auto). And where the
# build optimises its links, its objects are compiled without -flto=auto,
# which would win over any number the link is given.
#
#   tests/link_jobs_test.sh CXX LAUNCHER [IPO_OPTIONS]
#
# IPO_OPTIONS: the options the build compiles its objects with for the
# link's optimisation, where it optimises its links.
set -u
cxx=$1
launcher=$(realpath "$2")
options=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if [ -n "$options" ]; then
  case " $options " in
    *" -flto "*) ;;
    *) fail "the objects are compiled with '$options': no plain -flto, or -flto=auto that no number of jobs overrides" ;;
  esac
fi

cd "$work" || exit 2
printf 'int twice(int x) { return 2 * x; }\n' > twice.cc
printf 'int twice(int);\nint main(int argc, char**) { return twice(argc); }\n' > main.cc
"$cxx" -O2 -flto -fno-fat-lto-objects -c twice.cc main.cc || { fail "the objects do not compile"; exit 1; }
# The whole-program pass is told its jobs as -fwpa=N, or -fwpa alone for one.
passes() { grep -o -- '-fwpa\(=[0-9]*\)\{0,1\}' "$1" | sort -u | paste -sd ' '; }
ZEPHALON_LINK_JOBS=3 sh "$launcher" -flto= -flto=auto "$cxx" -O2 -flto main.o twice.o -o program -v 2> with-jobs ||
  fail "the link with ZEPHALON_LINK_JOBS=3 failed: $(tail -3 with-jobs)"
[ "$(passes with-jobs)" == -fwpa=3 ] || fail "ZEPHALON_LINK_JOBS=3 gives the link '$(passes with-jobs)', not -fwpa=3"
env -u ZEPHALON_LINK_JOBS MAKEFLAGS= sh "$launcher" -flto= -flto=auto "$cxx" -O2 -flto main.o twice.o -o program -v \
  2> without || fail "the link without ZEPHALON_LINK_JOBS failed: $(tail -3 without)"
[[ $(passes without) =~ ^-fwpa=[0-9]+$ ]] || fail "without ZEPHALON_LINK_JOBS the link has '$(passes without)', not every core's -fwpa=N"

echo "link jobs tests: $failures failed"
[ "$failures" -eq 0 ]
