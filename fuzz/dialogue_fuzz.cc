#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "fuzz_checks.h"
#include "fuzz_support.h"
#include "platform/platform.h"
#include "terminal/console.h"
#include "ticklog/dialogue.h"
#include "ticklog/record_rules.h"
#include "ticklog/tick_record.h"

namespace {

struct Accepted {
  std::string date;
  int16_t value;
};

// The lines typed: each up to its LF, a CR right before the LF dropped; a
// last line without LF counts.
std::vector<std::string> typedLines(const std::string& input) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < input.size()) {
    size_t end = input.find('\n', at);
    if (end == std::string::npos) {
      lines.push_back(input.substr(at));
      break;
    }
    std::string line = input.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// What the dialogue takes of a line, as its line read holds it: at most
// kDateTextSize - 1 (or kTickTextSize - 1) characters, a longer line
// refused whole. What a good date or tick is, the program's own rule says
// (ticklog/record_rules.h): the check is of the dialogue's reading and
// writing, not a second copy of the calendar that can fall behind it.
bool dateAccepted(const std::string& date) {
  return date.size() < kDateTextSize && isTypedDate(date.data(), date.size());
}

bool tickAccepted(const std::string& line, int16_t& value) {
  return line.size() < kTickTextSize && readTypedTick(line.data(), line.size(), value);
}

// What the dialogue should accept from these lines.
std::vector<Accepted> acceptedFrom(const std::vector<std::string>& lines) {
  std::vector<Accepted> accepted;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& date = lines[i];
    if (!date.empty() && (date[0] == 'E' || date[0] == 'e')) break;
    if (!dateAccepted(date)) continue;
    if (++i == lines.size()) break;
    int16_t value = 0;
    if (tickAccepted(lines[i], value)) accepted.push_back({date, value});
  }
  return accepted;
}

}  // namespace

void checkDialogue(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<Accepted> expected = acceptedFrom(typedLines(input));

  unlink("TICK.PRN");
  fuzz::writeFile("typed", input);
  int saved = dup(0);
  int typed = open("typed", O_RDONLY);
  dup2(typed, 0);
  close(typed);
  {
    fuzz::QuietOutput quiet;
    updateData([](bool) {});  // one process: no lock to take
    // What the dialogue left unread must not reach the next input.
    char rest[16];
    size_t length = 0;
    while (consoleReadLine(rest, sizeof rest, length) != LineStatus::endOfInput) {
    }
  }
  dup2(saved, 0);
  close(saved);

  static TextFile log;
  FUZZ_CHECK(openTextFile(log, "TICK.PRN", FileMode::read), "the dialogue leaves a tick log");
  char line[kTickLineSize];
  size_t count = 0;
  while (readTickLine(log, line)) {
    FUZZ_CHECK(count < expected.size(), "no record that was not accepted");
    char date[kDateTextSize] = "";
    char tick[kTickTextSize] = "";
    FUZZ_CHECK(parseTickRecord(line, date, tick) == 2, "a record has two fields");
    FUZZ_CHECK(expected[count].date == date, "the date reads back as typed");
    FUZZ_CHECK(tickValueOf(tick) == expected[count].value, "the tick reads back as accepted");
    FUZZ_CHECK(std::strchr(line, '\n') != nullptr, "a record is a whole line");
    ++count;
  }
  closeTextFile(log);
  FUZZ_CHECK(count == expected.size(), "every accepted record is in the log");
}
