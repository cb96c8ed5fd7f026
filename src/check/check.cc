#include "check/check.h"

#include "evaluation/log_check.h"
#include "evaluation/shown_records.h"
#include "platform/platform.h"
#include "terminal/failure.h"
#include "text/text_writer.h"

namespace {

// A failed write of the findings is a failure of the check, status 2: its
// status 1 means "lines to look at".
constexpr int kCheckFailed = 2;

// The findings' buffer and the log, in static storage: they are large.
char outBuffer[64 * 1024];
TextFile tickLog;

}  // namespace

int runCheck() {
  TextWriter out = writerOver(outBuffer, flushToOutput<kCheckFailed>);
  const LogFindings found = checkTickLog(tickLog, &out);
  putRecordCount(out, found.records);
  putNumber(out, found.lines);
  put(out, found.lines == 1 ? " line to look at\n" : " lines to look at\n");
  flushText(out);
  return found.lines > 0 ? 1 : 0;
}
