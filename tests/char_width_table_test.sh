#!/usr/bin/env bash
# The committed width table is what its script makes from the Unicode data
# files on this machine: neither was changed without the other.
#
#   char_width_table_test.sh SCRIPT TABLE [UNICODE_DIR]
set -u
script=$1
table=$2
data=${3:-/usr/share/unicode}
. "$(dirname "$0")/needs.sh"
needs python3
if [ ! -d "$data" ]; then
  [ "${ZEPHALON_REQUIRE_TOOLS:-}" == 1 ] && { echo "FAIL: $data not found (ZEPHALON_REQUIRE_TOOLS=1)"; exit 1; }
  echo "SKIP: $data not found"
  exit 77
fi
made=$(mktemp)
trap 'rm -f "$made"' EXIT
python3 "$script" "$data" > "$made" || { echo "FAIL: $script failed"; echo "width table: 0 passed, 1 failed"; exit 1; }
if ! diff -u "$table" "$made" > /dev/null; then
  diff -u "$table" "$made" | head -20
  echo "FAIL: $table differs from what $script makes of $data"
  echo "width table: 0 passed, 1 failed"
  exit 1
fi
echo "width table: 1 passed, 0 failed"
