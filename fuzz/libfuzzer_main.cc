// libFuzzer entry for one check, chosen by FUZZ_CHECK_FUNCTION at build time.
// The process starts as fuzz::startFuzzing has it: in a folder of its own,
// with libFuzzer's signal handlers and not the program's. (libFuzzer ends
// a process after -max_total_time or -runs by exit, which removes the
// folder; a crash ends it at once, and `make fuzz` removes what it leaves.)
#include "fuzz_checks.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::startFuzzing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FUZZ_CHECK_FUNCTION(data, size);
  return 0;
}
