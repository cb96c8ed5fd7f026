/*
 * Gives the tests their shared helpers apart from starting and awaiting programs: a scratch
 * directory that is made, entered, then left and removed, and makers of input and expected text.
 * ScratchDir moves the whole process, and runProgram starts the program in the current directory,
 * so one made inside another must end first.
 */
#include "harness.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

const char* const kMenuText =
    "\nV1.0              ZEPHALON\n"
    "\n1) Update Data\n"
    "2) Show Evaluation\n"
    "3) Print Output\n"
    "4) Exit\n"
    "\n"
    "Input Number of Selection(1-4): ";

const char* const kPrinterFile = ZEPHALON_PRINTER_FILE;

bool windowsProgram() { return std::string(kPrinterFile) == "PRINTER.TXT"; }

ScratchDir::ScratchDir() {
  // A name no other test, in this process or another, is using.
  static std::atomic<unsigned> made{0};
  static const unsigned long long process =
      std::random_device{}() ^
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0;; ++attempt) {
    std::filesystem::path candidate =
        std::filesystem::temp_directory_path() / ("zephalon-" + std::to_string(process) + "-" + std::to_string(made++));
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate.string();
      break;
    }
    // create_directory also answers false, without an error, when the name is taken; either way
    // the next number is tried, and the 102nd failure throws.
    if (attempt > 100) throw std::runtime_error("no scratch directory could be made");
  }
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Back out first: some systems refuse to remove the current directory. Errors are dropped
  // because a destructor must not throw.
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(path_ + "/" + name, std::ios::binary) << bytes;
}

std::string ScratchDir::read(const std::string& name) const {
  std::ifstream in(path_ + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool ScratchDir::exists(const std::string& name) const {
  std::error_code ignored;
  // The status of a link itself is asked, so a link without a target still exists.
  return std::filesystem::exists(std::filesystem::symlink_status(path_ + "/" + name, ignored));
}

std::string testData(const std::string& name) {
  std::ifstream in(std::string(ZEPHALON_TEST_DATA) + "/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("missing test data " + name);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string swingingLog(int count) {
  std::string log;
  for (int i = 0; i < count; ++i) {
    char line[32];
    // Record 0 has -200 and record 1 has -163; a 0 is written as 5. Dates repeat after 336
    // records.
    const int tick = (i * 37) % 401 - 200;
    std::snprintf(line, sizeof line, "%02d/%02d/93   %d\r\n", i / 28 % 12 + 1, i % 28 + 1, tick == 0 ? 5 : tick);
    log += line;
  }
  return log;
}

uint32_t bitwiseCrc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    // The subtraction gives a mask of all ones when the low bit is set, else 0.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string linesNoteOfCheck() {
  const RunResult checked = runProgram("", {"check"});
  // Its last line: "N records, K lines to look at".
  const std::string& out = checked.out;
  // In "3 records, 1 line to look at" the last ", " stands before the 1.
  const size_t summary = out.rfind(", ", out.size() - 1);
  const size_t count = summary + 2;
  const std::string lines = out.substr(count, out.find(' ', count) - count);
  if (checked.status == 0 || lines == "0") return "";
  return "zephalon: note: TICK.PRN has " + lines + (lines == "1" ? " line" : " lines") +
         " to look at; see zephalon check\n";
}
