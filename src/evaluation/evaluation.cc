#include "evaluation/evaluation.h"

#include "evaluation/evaluation_state.h"
#include "evaluation/indicator.h"
#include "evaluation/report.h"
#include "evaluation/trend.h"
#include "platform/platform.h"
#include "ticklog/tick_fields.h"
#include "ticklog/tick_record.h"

EvaluationState evaluationState;

namespace {

constexpr int kDateSlotCount = 5;

// A ring position one slot on: back to 0 past the last slot.
int16_t nextSlot(int16_t position, int slotCount) {
  return position + 1 == slotCount ? 0 : static_cast<int16_t>(position + 1);
}

// The files live in static storage: their buffers are large.
TextFile tickLog;
TextFile reportFile;
TextFile sheetFile;

bool outputFailed() { return hasFailed(reportFile) || hasFailed(sheetFile); }

}  // namespace

void showEvaluation() {
  EvaluationState& state = evaluationState;
  if (!openTextFile(reportFile, kReportName, FileMode::write)) failWith("Error opening OUTPUT file.\n");
  if (!openTextFile(sheetFile, kSheetName, FileMode::append)) {
    closeTextFile(reportFile);
    failWith("Error opening SPRDSHT.FIL file.\n");
  }
  // A spreadsheet file edited by hand may lack its last line end; the first
  // new value must not be glued onto that line.
  int lastByte = lastByteOfFile(sheetFile);
  state.sheetLineEndOwed = lastByte >= 0 && lastByte != '\n';
  state.reportStream = &reportFile;
  state.sheetStream = &sheetFile;

  writeReportHeader(reportFile);
  evaluateTickLog();

  state.reportStream = nullptr;
  state.sheetStream = nullptr;
  bool reportWritten = closeTextFile(reportFile);
  bool sheetWritten = closeTextFile(sheetFile);
  if (!reportWritten) failWith("Error writing OUTPUT file.\n");
  if (!sheetWritten) failWith("Error writing SPRDSHT.FIL file.\n");
}

void evaluateTickLog() {
  EvaluationState& state = evaluationState;
  if (!openTextFile(tickLog, kTickLogName, FileMode::read)) failWith("Error opening TICK.PRN file.\n");

  // The slots hold their texts as the record line shows them (an empty
  // text is all blanks), so a record line is a copy of two slots; beside
  // each tick slot is the tick value of its text.
  TickSlots tickSlots;
  int16_t tickValues[kTickSlotCount] = {};
  DateField dateSlots[kDateSlotCount];
  for (int slot = 0; slot < kTickSlotCount; ++slot) clearTickFields(dateSlots[slot % kDateSlotCount], tickSlots[slot]);
  int16_t tickPos = 0;
  int16_t datePos = 0;
  char lineBuffer[kTickLineSize];

  // Seed phase: the first ten records only fill the windows.
  while (tickPos < kTickSlotCount &&
         readTickFields(tickLog, lineBuffer, dateSlots[datePos], tickSlots[tickPos], tickValues[tickPos]) >= 0) {
    writeRecordLine(reportFile, dateSlots[datePos], tickSlots[tickPos]);
    datePos = nextSlot(datePos, kDateSlotCount);
    ++tickPos;
  }
  seedAverage(tickSlots);
  state.trendValue = state.seedValue;
  datePos = 0;
  tickPos = 0;

  // Main phase: each record moves the trend by the tick of the record before.
  // The steps work on copies of the state, which the compiler can keep in
  // registers; the process-wide values are stored back when the log ends.
  EvaluationState local = state;
  IndicatorRun run;
  while (!outputFailed() &&
         readTickFields(tickLog, lineBuffer, dateSlots[datePos], tickSlots[tickPos], tickValues[tickPos]) >= 0) {
    writeRecordLine(reportFile, dateSlots[datePos], tickSlots[tickPos]);
    int16_t t = tickValues[tickPos == 0 ? kTickSlotCount - 1 : tickPos - 1];
    updateTrend(local, t);
    indicatorStep(run, local, t);
    datePos = nextSlot(datePos, kDateSlotCount);
    tickPos = nextSlot(tickPos, kTickSlotCount);
    run.lastTrend = local.trendValue;
  }
  state = local;
  closeTextFile(tickLog);
}
