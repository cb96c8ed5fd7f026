/*
 * Gives the checks a scratch folder, whole-file access by relative name, a muted standard output,
 * and plain splitters that predict how text is cut. A fuzzing process calls startFuzzing first, so
 * those names land in its own folder.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/platform.h"

namespace fuzz {

#ifndef _WIN32
namespace {

std::string workFolder;

void removeWorkFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(workFolder, ignored);
}

}  // namespace

void startFuzzing() {
  const char* temporary = std::getenv("TMPDIR");
  workFolder = std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") + "/zephalon-fuzz-XXXXXX";
  // mkdtemp replaces the X's inside workFolder itself, so the exit handler finds the folder's real
  // name there.
  if (mkdtemp(workFolder.data()) == nullptr || enterFolder(workFolder.c_str()) != 0) std::abort();
  std::atexit(removeWorkFolder);
}
#endif

// A file that can't be opened reads as an empty string.
std::string readFile(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The temporary stream closes at the end of the statement, so the bytes are written out before the
// caller goes on.
void writeFile(const char* name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }

#ifdef _WIN32
constexpr const char* kNowhere = "NUL";
#else
constexpr const char* kNowhere = "/dev/null";
#endif

QuietOutput::QuietOutput() : saved_(dup(1)) {
  int quiet = open(kNowhere, O_WRONLY);
  dup2(quiet, 1);
  close(quiet);
}

QuietOutput::~QuietOutput() {
  dup2(saved_, 1);
  close(saved_);
}

std::string textOf(const std::string& bytes) {
  std::string text;
  for (char c : bytes) {
    if (c == '\x1A') break;
    if (c != '\r') text += c;
  }
  return text;
}

// `size` must be at least 2: with 1, `at` would never advance.
std::vector<std::string> chunksOf(const std::string& text, size_t size) {
  std::vector<std::string> chunks;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = at;
    while (end < text.size() && end - at < size - 1 && text[end] != '\n') ++end;
    // An LF is taken only if there is room: with size 4, "abc\n" gives "abc" and then "\n".
    if (end < text.size() && end - at < size - 1 && text[end] == '\n') ++end;
    chunks.push_back(text.substr(at, end - at));
    at = end;
  }
  return chunks;
}

std::vector<std::string> splitCrLf(const std::string& bytes) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (;;) {
    size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) break;
    parts.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  // What follows the last CR LF is kept even when empty: "a\r\n" gives "a" and "".
  parts.push_back(bytes.substr(at));
  return parts;
}

}  // namespace fuzz
