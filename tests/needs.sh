# The tools a shell test needs, for the tests that source this file:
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
