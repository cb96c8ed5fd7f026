#include <unistd.h>

#include <string>

#include "evaluation/evaluation.h"
#include "ticklog/tick_record.h"
#include "fuzz_checks.h"
#include "fuzz_support.h"

void checkEvaluation(const uint8_t* data, size_t size) {
  std::string log(reinterpret_cast<const char*>(data), size);
  fuzz::writeFile("TICK.PRN", log);
  unlink("SPRDSHT.FIL");
  showEvaluation();

  const std::string header = "   Date        Tick   Indicator";
  size_t records = fuzz::piecesOf(fuzz::textOf(log), 84).size();
  std::string report = fuzz::readFile("OUTPUT");
  if (records == 0) {
    FUZZ_CHECK(report == header + "\r\n", "an empty log leaves the header alone");
    return;
  }
  std::vector<std::string> lines = fuzz::splitCrLf(report);
  FUZZ_CHECK(lines.size() == records + 2, "one record line per piece read");
  FUZZ_CHECK(lines[0] == header && lines[1].empty(), "header and empty line");
  size_t values = 0;
  for (size_t i = 2; i < lines.size(); ++i) {
    size_t width = lines[i].size();
    FUZZ_CHECK(width == 19 || width == 29 || width == 30, "record line width");
    values += width != 19;
  }
  // Every record line shows its slots as the word-by-word split of the
  // pieces fills them: records five reads apart share a date slot, ten
  // reads apart a tick slot.
  std::vector<std::string> pieces = fuzz::piecesOf(fuzz::textOf(log), 84);
  std::string dates[5];
  std::string ticks[10];
  for (size_t i = 0; i < pieces.size(); ++i) {
    char date[kDateTextSize] = "";
    char tick[kTickTextSize] = "";
    int fields = parseTickRecord(pieces[i].c_str(), date, tick);
    if (fields >= 1) dates[i % 5] = date;
    if (fields == 2) ticks[i % 10] = tick;
    std::string expected = std::string(11 - dates[i % 5].size(), ' ') + dates[i % 5] + ' ' +
                           std::string(7 - ticks[i % 10].size(), ' ') + ticks[i % 10];
    FUZZ_CHECK(lines[2 + i].substr(0, 19) == expected, "a record line shows its slots");
  }
  std::vector<std::string> sheet = fuzz::splitCrLf(fuzz::readFile("SPRDSHT.FIL"));
  FUZZ_CHECK(sheet.back().empty() && sheet.size() == values + 1, "one spreadsheet line per value");
  for (size_t i = 0, line = 2; i < values; ++i, ++line) {
    while (lines[line].size() == 19) ++line;
    FUZZ_CHECK(lines[line].substr(23) == sheet[i], "the same value text in both files");
  }
}
