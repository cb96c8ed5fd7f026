#!/usr/bin/env bash
# Runs one leg of the build (a cross-built suite, a package) when this
# machine has the tools it needs. Without one it says so, loudly, on
# standard error and ends with status 0, so that a skipped leg reads
# neither as passed nor as broken; under ZEPHALON_REQUIRE_TOOLS=1 (as .ci/run
# sets it) a missing tool fails the leg instead.
#
#   tests/with_tools.sh LEG "TOOL..." COMMAND...
set -u
leg=$1
tools=$2
shift 2
missing=()
for tool in $tools; do
  command -v "$tool" > /dev/null 2>&1 || missing+=("$tool")
done
[ ${#missing[@]} -eq 0 ] && exec "$@"
{
  echo
  echo "*** $leg SKIPPED: ${missing[*]} not found on this machine."
  echo "*** The README's set-up names the packages that bring every tool."
  echo
} >&2
if [ "${ZEPHALON_REQUIRE_TOOLS:-}" == 1 ]; then
  echo "*** ZEPHALON_REQUIRE_TOOLS=1: a leg may not be skipped." >&2
  exit 1
fi
exit 0
