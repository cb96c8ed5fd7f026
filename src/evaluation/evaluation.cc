#include "evaluation/evaluation.h"

#include "evaluation/evaluation_pass.h"
#include "evaluation/evaluation_state.h"
#include "evaluation/indicator.h"
#include "evaluation/log_check.h"
#include "evaluation/report.h"
#include "evaluation/trend.h"
#include "platform/platform.h"
#include "terminal/failure.h"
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

// The spreadsheet file's end rule: what follows an end mark is values, kept
// whatever an end mark before them hides, so only trailing end marks go;
// and a lone CR at its end is no line end.
constexpr EndRule kSheetEndRule{[](unsigned char byte) { return byte != 0x1A; }, false};

// Before the first value of an evaluation: a spreadsheet file edited by
// hand may end in an old editor's end marks, which would hide the new
// values, or lack its last line end, which would glue the first new value
// onto that line. Then the journal, before the first byte is added.
[[gnu::cold]] void prepareSheetForValues(TextFile& sheet) {
  // A read or a cut that failed: the pass stops at the next record.
  if (!prepareFileEnd(sheet, kSheetEndRule, nullptr)) return;
  if (const int error = startJournal(sheet); error != 0) {
    if (hasFailed(sheet)) failOn(sheet);
    failOn(FileFailure{FileStep::writing, error}, kJournalName);
  }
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
  if (!openTextFile(sheetFile, kSheetName, FileMode::appendAllOrNothing)) failOn(sheetFile);
  // The earlier report stays whole until the new one is: the new one is
  // made beside it and put in its place at the end. Not synced: any
  // evaluation makes it again from the log.
  if (!openReplacement(reportFile, kReportName, kReportTemporaryName, Replace::unsynced)) {
    failOn(failureOf(reportFile), reportFile.name);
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
