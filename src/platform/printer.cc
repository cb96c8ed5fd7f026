// The printer stream: a file of the current directory, opened for each
// print and appended to as printing goes.
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/system.h"

namespace {

sys::Handle printerHandle = sys::kNoHandle;
int lastPrinterError = 0;

// Whether this print made the printer stream's file: a print that fails
// removes it again.
bool madeByPrint = false;

void removeIfMade() {
  if (madeByPrint) sys::deleteFile(sys::kPrinterName);
  madeByPrint = false;
}

}  // namespace

const char* printerName() { return sys::kPrinterName; }

PrinterStatus printerWrite(const char* data, size_t length) {
  if (printerHandle == sys::kNoHandle) {
    beforeOpening(sys::kPrinterName, true);
    sys::Opened opened;
    printerHandle = sys::openStream(sys::kPrinterName, opened);
    if (printerHandle == sys::kNoHandle) {
      lastPrinterError = opened.error;
      // A link the link rule refuses is a write refused: nothing printed.
      const bool refused = opened.error == kUntrustedLink || opened.error == kLinkNotFollowed;
      return refused ? PrinterStatus::writeFailed : PrinterStatus::openFailed;
    }
    madeByPrint = opened.created;
    // Nothing goes to another of the command's files (OUTPUT, TICK.PRN)
    // under the printer stream's name.
    sys::FileIdentity identity;
    if (sys::identityOf(printerHandle, identity) && isAnotherFile(identity, sys::kPrinterName)) {
      sys::closeFile(printerHandle);
      printerHandle = sys::kNoHandle;
      removeIfMade();
      lastPrinterError = kSameFile;
      return PrinterStatus::writeFailed;
    }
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
  if (!closed) removeIfMade();
  madeByPrint = false;
  return closed;
}

void abandonPrinter() {
  if (printerHandle == sys::kNoHandle) return;
  sys::closeFile(printerHandle);
  printerHandle = sys::kNoHandle;
  removeIfMade();
}

int printerError() { return lastPrinterError; }
