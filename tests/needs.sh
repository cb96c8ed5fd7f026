# What the shell tests that source this file share.
#
# `needs TOOL...` ends the test as skipped when this machine lacks one of
# them, with "SKIP: TOOL not found" and status 77, which CTest reports as a
# skipped test (see zephalon_shell_test in CMakeLists.txt). Under
# ZEPHALON_REQUIRE_TOOLS=1, as the CI runs, a missing tool fails the test
# instead, so that a run there is always a full one.
needs() {
  local tool
  for tool in "$@"; do
    command -v "$tool" > /dev/null 2>&1 && continue
    if [ "${ZEPHALON_REQUIRE_TOOLS:-}" == 1 ]; then
      echo "FAIL: $tool not found (ZEPHALON_REQUIRE_TOOLS=1)"
      exit 1
    fi
    echo "SKIP: $tool not found"
    exit 77
  done
}

# `only CALL FILE...` prints strace's -P options for FILE..., one word a
# line (for mapfile -t), when CALL is read or pread64, and nothing for any
# other call. An injection at read N then counts only the reads of those
# files: the loader's and a sanitizer's reads of /proc before main vary in
# number from one run to the next.
only() {
  local call=$1 file
  shift
  case $call in read | pread64) ;; *) return ;; esac
  for file in "$@"; do printf -- '-P\n%s\n' "$(realpath -m "$file")"; done
}
