// libFuzzer entry for one check, chosen by FUZZ_CHECK_FUNCTION at build time.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fuzz_checks.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static std::string dir = "/tmp/zephalon-fuzz-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0) std::abort();
  startPlatform();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FUZZ_CHECK_FUNCTION(data, size);
  return 0;
}
