#include "evaluation/evaluation.h"

#include "evaluation/evaluation_pass.h"
#include "evaluation/evaluation_state.h"
#include "evaluation/indicator.h"
#include "evaluation/log_check.h"
#include "evaluation/report.h"
#include "evaluation/trend.h"
#include "platform/platform.h"
#include "terminal/console.h"
#include "terminal/failure.h"
#include "text/text_writer.h"
#include "ticklog/log_append.h"
#include "ticklog/tick_fields.h"
#include "ticklog/tick_record.h"

namespace {

// What the evaluation keeps from one run to the next within one run of the
// program: the ring of changes.
EvaluationState evaluationState;

// The files live in static storage: their buffers are large.
TextFile tickLog;
TextFile reportFile;
TextFile sheetFile;

[[noreturn, gnu::cold]] void failHiddenSheet(int64_t line) {
  char text[128];
  TextWriter out = writerOver(text);
  putHiddenEofMark(out, kSheetName, line);
  put(out, "\n");
  if (atMenu()) failOnConsole(textOf(out));
  errorWrite(textOf(out));
  endProcess(1);
}

// Before the first value of an evaluation: a spreadsheet file edited by
// hand may end in an old editor's end-of-file marks, which would hide the new
// values, or lack its last line end, which would glue the first new value
// onto that line. Then the journal, before the first byte is added.
[[gnu::cold]] void prepareSheetForValues(TextFile& sheet) {
  int64_t hiddenLine = 0;
  // A read that failed: the pass stops at the next record.
  if (!prepareFileEnd(sheet, kSheetEndRule, &hiddenLine)) return;
  if (hiddenLine > 0) failHiddenSheet(hiddenLine);
  if (startJournal(sheet) != 0) failOn(sheet);
}

}  // namespace

void showEvaluation(bool noteLines) {
  // The lines to look at are counted first, by the check's rules, so that a
  // log that cannot be read for it leaves every file as it was.
  const int64_t linesToLookAt = noteLines ? checkTickLog(tickLog, nullptr).lines : 0;
  // Everything is opened before anything changes: a file that cannot be
  // opened leaves every file as it was (and the process's end removes a
  // spreadsheet file that this run made).
  if (!openTextFile(tickLog, kTickLogName, FileMode::read)) failOn(tickLog);
  // The values of one evaluation stand or fall together: a failed or
  // interrupted evaluation leaves the spreadsheet file as it found it.
  if (!openTextFile(sheetFile, kSheetName, FileMode::appendAllOrNothing)) failOn(sheetFile, {.written = true});
  // The earlier report stays whole until the new one is: the new one is
  // made beside it and put in its place at the end. Not synced: any
  // evaluation makes it again from the log.
  if (!openReplacement(reportFile, kReportName, kReportTemporaryName, Replace::unsynced)) {
    failOn(failureOf(reportFile), reportFile.name, {.written = true});
  }
  writeReportHeader(reportFile);
  evaluateTickLog(evaluationState, tickLog, reportFile, sheetFile);
  // A read error is no end of the log: the series would look whole.
  if (hasFailed(tickLog)) failOn(tickLog);
  closeTextFile(tickLog);
  // The report whole, the series on the disk and closed, the report in its
  // place, and only then the journal removed: a failure or a signal before
  // the report is in its place leaves both files as they were (a signal
  // after the series' close leaves its journal, which the next start rolls
  // back).
  if (!flushTextFile(reportFile)) failOn(failureOf(reportFile), kReportName);
  if (!closeKeepingJournal(sheetFile)) failOn(sheetFile);
  if (!replaceWithTemporary(reportFile)) {
    cancelAddition(sheetFile);
    failOn(failureOf(reportFile), kReportName);
  }
  if (!finishAddition(sheetFile)) failOn(sheetFile);
  noteLinesToLookAt(linesToLookAt);
}

void evaluateTickLog(EvaluationState& state, TextFile& log, TextFile& report, TextFile& sheet) {
  bool sheetPrepared = false;
  runEvaluationPass(state, log, [&](const PassRecord& record) {
    writeRecordLine(report, record.date, record.tick);
    if (record.indicator.emitted) {
      if (!sheetPrepared) [[unlikely]] {
        prepareSheetForValues(sheet);
        sheetPrepared = true;
      }
      writeIndicatorValue(report, sheet, record.indicator);
    }
    // A failed write stops the pass: the caller fails the command.
    return !hasFailed(report) && !hasFailed(sheet);
  });
}
