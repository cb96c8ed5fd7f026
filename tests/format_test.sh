#!/usr/bin/env bash
# The tree keeps its own format: every C++ file of src, tests, bench and
# fuzz is as clang-format 14 writes it with the tree's .clang-format. Each
# version of clang-format writes a little differently, so another version
# is no judge: the test is skipped, saying which version it found, and
# fails instead under ZEPHALON_REQUIRE_TOOLS=1, as the CI runs.
#
#   tests/format_test.sh SOURCE_DIR
#
# To put a file right: clang-format -i FILE.
set -u
source "$(dirname "$0")/needs.sh"
needs clang-format
cd "$1" || exit 2

version=$(clang-format --version)
case $version in
  *"clang-format version 14."*) ;;
  *)
    if [ "${ZEPHALON_REQUIRE_TOOLS:-}" == 1 ]; then
      echo "FAIL: clang-format 14 wanted, found: $version (ZEPHALON_REQUIRE_TOOLS=1)"
      exit 1
    fi
    echo "SKIP: clang-format 14 wanted, found: $version"
    exit 77
    ;;
esac

mapfile -d '' files < <(find src tests bench fuzz -type f \( -name '*.cc' -o -name '*.h' \) -print0 | sort -z)
[ ${#files[@]} -gt 0 ] || { echo "FAIL: no C++ files under $1"; exit 1; }
# --dry-run -Werror names each line that would change, as FILE:LINE:COL.
if ! report=$(clang-format --style=file --dry-run --Werror "${files[@]}" 2>&1); then
  printf '%s\n' "$report" | grep -o '^[^: ]*:[0-9]*' | head -40
  off=$(printf '%s\n' "$report" | grep -o '^[^: ]*:[0-9]*:' | cut -d: -f1 | sort -u | wc -l)
  echo "FAIL: $off of ${#files[@]} files are off the tree's format (clang-format -i FILE puts one right)"
  exit 1
fi
echo "PASS: ${#files[@]} files as clang-format 14 writes them"
