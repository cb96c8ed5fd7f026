// The printer stream: a file of the current directory, opened for each
// print and appended to as printing goes.
#include "platform/platform.h"
#include "platform/system.h"

namespace {

sys::Handle printerHandle = sys::kNoHandle;

}  // namespace

const char* printerName() { return sys::kPrinterName; }

PrinterStatus printerWrite(const char* data, size_t length) {
  if (printerHandle == sys::kNoHandle) {
    printerHandle = sys::openStream(sys::kPrinterName);
    if (printerHandle == sys::kNoHandle) return PrinterStatus::openFailed;
  }
  return sys::writeAll(printerHandle, data, length, sys::WriteAt::end) ? PrinterStatus::ok : PrinterStatus::writeFailed;
}

bool closePrinter() {
  if (printerHandle == sys::kNoHandle) return true;
  const bool closed = sys::closeFile(printerHandle);
  printerHandle = sys::kNoHandle;
  return closed;
}
