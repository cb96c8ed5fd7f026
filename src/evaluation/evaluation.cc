#include "evaluation/evaluation.h"

#include "evaluation/evaluation_pass.h"
#include "evaluation/evaluation_state.h"
#include "evaluation/indicator.h"
#include "evaluation/report.h"
#include "evaluation/trend.h"
#include "platform/platform.h"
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

// Before the first value of an evaluation: a spreadsheet file edited by
// hand may end in an old editor's end marks, which would hide the new
// values, or lack its last line end, which would glue the first new value
// onto that line.
[[gnu::cold]] void prepareSheetForValues(TextFile& sheet) {
  if (lastByteOfFile(sheet) == 0x1A) dropTrailingBytes(sheet, 0x1A);  // a failure fails the file
  int lastByte = lastByteOfFile(sheet);
  if (lastByte >= 0 && lastByte != '\n') endLine(sheet);
}

}  // namespace

void showEvaluation() {
  if (!openTextFile(reportFile, kReportName, FileMode::write)) failWith("Error opening OUTPUT file.\n");
  // The values of one evaluation stand or fall together: a failed or
  // interrupted evaluation leaves the spreadsheet file as it found it.
  if (!openTextFile(sheetFile, kSheetName, FileMode::appendAllOrNothing)) {
    closeTextFile(reportFile);
    failWith("Error opening SPRDSHT.FIL file.\n");
  }
  writeReportHeader(reportFile);
  evaluateTickLog(evaluationState, reportFile, sheetFile);
  if (!closeTextFile(reportFile)) {
    abandonTextFile(sheetFile);
    failWith("Error writing OUTPUT file.\n");
  }
  if (!closeTextFile(sheetFile)) failWith("Error writing SPRDSHT.FIL file.\n");
}

void evaluateTickLog(EvaluationState& state, TextFile& report, TextFile& sheet) {
  if (!openTextFile(tickLog, kTickLogName, FileMode::readRegular)) failWith("Error opening TICK.PRN file.\n");
  EvaluationWindows windows;
  WindowPositions positions;
  startPass(windows, positions);

  // Seed phase: the first ten records only fill the windows.
  while (positions.tickPos < kSeedRecords && readRecord(windows, positions, tickLog) >= 0) {
    writeRecordLine(report, recordDate(windows, positions), recordTick(windows, positions));
    endSeedRecord(positions);
  }
  endSeedPhase(windows, positions, state);

  // Main phase: each record moves the trend by the tick of the record before.
  // The steps work on a copy of the state, which the compiler can keep in
  // registers; it is stored back when the log ends.
  EvaluationState local = state;
  IndicatorRun run;
  bool sheetPrepared = false;
  while (!hasFailed(report) && !hasFailed(sheet) && readRecord(windows, positions, tickLog) >= 0) {
    writeRecordLine(report, recordDate(windows, positions), recordTick(windows, positions));
    const IndicatorValue value = stepRecord(windows, positions, local, run);
    if (value.emitted) {
      if (!sheetPrepared) [[unlikely]] {
        prepareSheetForValues(sheet);
        sheetPrepared = true;
      }
      writeIndicatorValue(report, sheet, value);
    }
  }
  state = local;
  closeTextFile(tickLog);
}
