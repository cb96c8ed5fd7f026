#include "printing/print_output.h"

#include <cstring>

#include "evaluation/report.h"
#include "platform/platform.h"
#include "terminal/failure.h"
#include "text/word_scan.h"

namespace {

constexpr size_t kReportReadSize = 60;  // each read takes at most 59 characters

TextFile reportFile;  // static storage: its buffer is large

}  // namespace

void formatPrinterLine(const char* line, char* out) {
  // Every field starts empty, so a field this line lacks prints as blanks.
  char dateField[12] = "";
  char tickField[8] = "";
  char indicatorField[10] = "";
  char* const fields[] = {dateField, tickField, indicatorField};
  scanWords<11, 7, 9>(line, fields);
  std::memset(out, ' ', kPrinterLineLength);
  out[0] = '\n';
  rightAlign(out + 1, 11, dateField);
  rightAlign(out + 13, 7, tickField);
  rightAlign(out + 21, 9, indicatorField);
}

void printOutput() {
  if (!openTextFile(reportFile, kReportName, FileMode::read))
    failOn(reportFile, {.menuText = "Can't open OUTPUT file.\n"});
  char line[kReportReadSize];
  while (readTextLine(reportFile, line, sizeof line)) {
    char printerLine[kPrinterLineLength];
    formatPrinterLine(line, printerLine);
    switch (printerWrite(printerLine, sizeof printerLine)) {
      case PrinterStatus::ok: break;
      case PrinterStatus::openFailed:
        failOn(FileFailure{FileStep::opening, printerError()}, printerName(), {.written = true});
      case PrinterStatus::writeFailed:
        abandonPrinter();
        failOn(FileFailure{FileStep::writing, printerError()}, printerName());
    }
  }
  // The printer is a stream: what it got before a read error stays printed
  // (but in a file this print made, which goes again).
  if (hasFailed(reportFile)) {
    abandonPrinter();
    failOn(reportFile);
  }
  closeTextFile(reportFile);
  // Closed after each print, so that the next one goes to the PRN of then
  // (a new one, after the user sent and removed this one).
  if (!closePrinter()) failOn(FileFailure{FileStep::writing, printerError()}, printerName());
}
