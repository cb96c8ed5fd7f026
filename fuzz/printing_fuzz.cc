/*
 * Prints arbitrary bytes as a report and compares the printer file's length and line layout with a
 * separate count of the chunks.
 */
#include <filesystem>
#include <system_error>

#include "fuzz_checks.h"
#include "fuzz_support.h"
#include "platform/platform.h"
#include "printing/print_output.h"

void checkPrinting(const uint8_t* data, size_t size) {
  std::string report(reinterpret_cast<const char*>(data), size);
  fuzz::writeFile("OUTPUT", report);
  // The printer stream stays open for the life of the process and appends.
  std::error_code missing;
  // Emptied in place, so the length below counts this run alone.
  std::filesystem::resize_file(printerName(), 0, missing);
  if (missing) fuzz::writeFile(printerName(), "");
  printOutput();

  std::string printed = fuzz::readFile(printerName());
  // A read takes at most 59 characters, so 59 and an LF make two chunks, 60 printed bytes.
  size_t lines = fuzz::chunksOf(fuzz::textOf(report), 60).size();
  FUZZ_CHECK(printed.size() == lines * 30, "one printer line per chunk read");
  for (size_t at = 0; at < printed.size(); at += 30) {
    FUZZ_CHECK(printed[at] == '\n', "each printer line starts with a line feed");
    for (size_t i = 1; i < 30; ++i) {
      char c = printed[at + i];
      FUZZ_CHECK(c != '\n' && c != '\r' && c != '\0', "29 characters of fields and blanks");
    }
  }
}
