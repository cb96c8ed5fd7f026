// The printer stream: a file of the current directory, opened for each
// print and appended to as printing goes.
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/system.h"

namespace {

sys::Handle printerHandle = sys::kNoHandle;
int lastPrinterError = 0;

}  // namespace

const char* printerName() { return sys::kPrinterName; }

PrinterStatus printerWrite(const char* data, size_t length) {
  if (printerHandle == sys::kNoHandle) {
    beforeOpening(sys::kPrinterName, true);
    printerHandle = sys::openStream(sys::kPrinterName, lastPrinterError);
    if (printerHandle == sys::kNoHandle) return PrinterStatus::openFailed;
  }
  return sys::writeStream(printerHandle, data, length, kPrinterPatience * 1000, lastPrinterError)
             ? PrinterStatus::ok
             : PrinterStatus::writeFailed;
}

bool closePrinter() {
  if (printerHandle == sys::kNoHandle) return true;
  const bool closed = sys::closeFile(printerHandle);
  if (!closed) lastPrinterError = sys::lastError();
  printerHandle = sys::kNoHandle;
  return closed;
}

int printerError() { return lastPrinterError; }
