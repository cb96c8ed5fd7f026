#include "ticklog/add.h"

#include <cstring>

#include "platform/platform.h"
#include "terminal/console.h"
#include "terminal/failure.h"
#include "ticklog/entry.h"
#include "ticklog/log_append.h"
#include "ticklog/record_rules.h"
#include "ticklog/tick_record.h"
#include "text/text_writer.h"

namespace {

TextFile tickLog;  // static storage: its buffer is large

}  // namespace

int runAdd(const char* date, const char* tick) {
  // Judged before anything is opened: a refused record leaves no trace.
  if (!isTypedDate(date, std::strlen(date))) {
    errorWrite(kDateRefused + 1);
    return 1;
  }
  int16_t tickValue = 0;
  if (!readTypedTick(tick, std::strlen(tick), tickValue)) {
    errorWrite(kTickRefused + 1);
    return 1;
  }
  const LogAddition added = appendRecord(tickLog, date, tickValue);
  if (added.hiddenLine > 0) {
    // Behind such an end mark no reader would ever see the record.
    char text[160];
    TextWriter out = writerOver(text);
    putHiddenByEndMark(out, added.hiddenLine);
    put(out, "\n");
    errorWrite(textOf(out));
    return 1;
  }
  if (!added.ok) failOn(added.failure, added.name);
  return 0;
}
