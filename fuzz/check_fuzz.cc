/*
 * Writes one fuzz input to TICK.PRN, runs the check on it and holds what it prints against counts
 * made here from the same bytes. Standard output points at check.out during the run and is put
 * back before the first assertion. The messages must come in rising line order, and the summary,
 * the returned status and the count from checkTickLog must all agree with them.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "check/check.h"
#include "evaluation/log_check.h"
#include "fuzz_checks.h"
#include "fuzz_support.h"

namespace {

// The lines of the file, counted as an editor counts them.
size_t linesOf(const std::string& bytes) {
  size_t lines = 0;
  for (char c : bytes) lines += c == '\n';
  // A last line without LF still counts: "a\nb" has one LF but two lines, "a\n" has one, and an
  // empty file none.
  return lines + (!bytes.empty() && bytes.back() != '\n' ? 1 : 0);
}

TextFile countedLog;  // static storage: its buffer is large

bool isNumber(const std::string& text) {
  if (text.empty() || text[0] == '0') return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

void checkCheck(const uint8_t* data, size_t size) {
  std::string log(reinterpret_cast<const char*>(data), size);
  fuzz::writeFile("TICK.PRN", log);
  int saved = dup(1);
  int out = open("check.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(out, 1);
  close(out);
  int status = runCheck();
  dup2(saved, 1);
  close(saved);
  std::string said = fuzz::readFile("check.out");
  FUZZ_CHECK(fuzz::readFile("TICK.PRN") == log, "the log is left as it was");

  // The split below relies on the final LF: without it, find gives npos, end + 1 wraps to 0 and
  // the loop starts over.
  FUZZ_CHECK(!said.empty() && said.back() == '\n', "every line ends");
  std::vector<std::string> lines;
  for (size_t at = 0; at < said.size();) {
    size_t end = said.find('\n', at);
    lines.push_back(said.substr(at, end - at));
    at = end + 1;
  }
  const size_t fileLines = linesOf(log);
  size_t previous = 0;
  // Stops before the last line, which is the summary and not a message.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& line = lines[i];
    FUZZ_CHECK(line.rfind("TICK.PRN:", 0) == 0, "a message names the file");
    // The search starts at 9, just past "TICK.PRN:", so in "TICK.PRN:12: ..." it finds the colon
    // at 11 and the number is "12".
    size_t colon = line.find(':', 9);
    FUZZ_CHECK(colon != std::string::npos, "then the line number and a colon");
    std::string number = line.substr(9, colon - 9);
    FUZZ_CHECK(isNumber(number), "the line number is a number");
    size_t lineNumber = std::stoul(number);
    FUZZ_CHECK(lineNumber >= 1 && lineNumber <= fileLines, "the line number lies inside the file");
    FUZZ_CHECK(lineNumber > previous, "one message per line, in order");
    previous = lineNumber;
    FUZZ_CHECK(line.size() > colon + 2 && line[colon + 1] == ' ', "a message follows");
    for (char c : line) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "no control byte");
  }
  const size_t messages = lines.size() - 1;
  const size_t records = fuzz::chunksOf(fuzz::textOf(log), 84).size();
  const std::string summary = std::to_string(records) + (records == 1 ? " record, " : " records, ") +
                              std::to_string(messages) + (messages == 1 ? " line to look at" : " lines to look at");
  FUZZ_CHECK(lines.back() == summary, "the summary counts the records and the messages");
  FUZZ_CHECK(status == (messages > 0 ? 1 : 0), "the status says whether there is anything to look at");
  // The readers' count, which writes nothing, names as many.
  const LogFindings counted = checkTickLog(countedLog, nullptr);
  FUZZ_CHECK(counted.records == static_cast<int64_t>(records) && counted.lines == static_cast<int64_t>(messages),
             "the readers' count is the check's");
}
