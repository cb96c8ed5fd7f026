// The floor of an evaluation's cost: reads TICK.PRN in blocks and writes as
// many bytes to OUTPUT and SPRDSHT.FIL as an evaluation of it writes,
// computing nothing. Takes the standard input a run of the program would
// (and ignores it), and ends with the program's normal status.
//
//   io_floor REPORT_BYTES SHEET_BYTES
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {
unsigned char block[256 * 1024];

bool writeBytes(const char* name, long bytes) {
  int handle = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (handle < 0) return false;
  while (bytes > 0) {
    long chunk = bytes < static_cast<long>(sizeof block) ? bytes : static_cast<long>(sizeof block);
    if (write(handle, block, static_cast<size_t>(chunk)) != chunk) return false;
    bytes -= chunk;
  }
  return close(handle) == 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  char key;
  while (read(0, &key, 1) == 1) {
  }
  int log = open("TICK.PRN", O_RDONLY);
  if (log < 0) return 1;
  while (read(log, block, sizeof block) > 0) {
  }
  close(log);
  std::memset(block, 'x', sizeof block);
  if (!writeBytes("OUTPUT", std::atol(argv[1])) || !writeBytes("SPRDSHT.FIL", std::atol(argv[2]))) return 1;
  return 52;
}
