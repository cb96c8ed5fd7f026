// The printer stream: a file of the current directory, opened for each
// print and appended to as printing goes.
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/system.h"

namespace {

sys::Handle printerHandle = sys::kNoHandle;
int lastPrinterError = 0;

// A call that failed, with its reason kept.
bool noted(bool done) {
  if (!done) lastPrinterError = sys::lastError();
  return done;
}

}  // namespace

const char* printerName() { return sys::kPrinterName; }

PrinterStatus printerWrite(const char* data, size_t length) {
  if (printerHandle == sys::kNoHandle) {
    beforeOpening(sys::kPrinterName, true);
    printerHandle = sys::openStream(sys::kPrinterName);
    if (!noted(printerHandle != sys::kNoHandle)) return PrinterStatus::openFailed;
  }
  return noted(sys::writeAll(printerHandle, data, length, sys::WriteAt::end)) ? PrinterStatus::ok
                                                                              : PrinterStatus::writeFailed;
}

bool closePrinter() {
  if (printerHandle == sys::kNoHandle) return true;
  const bool closed = noted(sys::closeFile(printerHandle));
  printerHandle = sys::kNoHandle;
  return closed;
}

int printerError() { return lastPrinterError; }
