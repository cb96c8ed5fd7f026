// One pass of the evaluation over the tick log, a record at a time: the
// windows through which the log is read, the seed phase, then the trend and
// indicator steps of every record after it. The evaluation command writes
// what each record gives into its files; the chart draws it.
#pragma once

#include <cstdint>

#include "evaluation/evaluation_state.h"
#include "evaluation/indicator.h"
#include "evaluation/trend.h"
#include "platform/platform.h"
#include "ticklog/tick_fields.h"
#include "ticklog/tick_record.h"

constexpr int kDateSlotCount = 5;

// The windows of one pass: the slots hold their texts as the record line
// shows them (an empty text is all blanks), so a record line is a copy of
// two slots; beside each tick slot is the tick value of its text.
struct EvaluationWindows {
  TickSlots tickSlots;
  int16_t tickValues[kTickSlotCount] = {};
  DateField dateSlots[kDateSlotCount];
  int16_t tickPos = 0;
  int16_t datePos = 0;
  bool mainPhase = false;  // the first ten records are behind
  char lineBuffer[kTickLineSize];
};

// What one record of the log gives.
struct PassRecord {
  const DateField* date;  // the slots as its record line shows them
  const TickField* tick;
  int16_t tickValue;      // of the tick slot
  bool mainPhase;         // false for the first ten records, which only seed
  IndicatorValue value;   // the indicator value of this record, if any
};

// Empties the windows for a new pass.
inline void startPass(EvaluationWindows& windows) {
  for (int slot = 0; slot < kTickSlotCount; ++slot) {
    clearTickFields(windows.dateSlots[slot % kDateSlotCount], windows.tickSlots[slot]);
    windows.tickValues[slot] = 0;
  }
  windows.tickPos = 0;
  windows.datePos = 0;
  windows.mainPhase = false;
}

// A ring position one slot on: back to 0 past the last slot.
inline int16_t nextSlot(int16_t position, int slotCount) {
  return position + 1 == slotCount ? 0 : static_cast<int16_t>(position + 1);
}

// The end of the seed phase, after ten records or when the log ended
// sooner: the seed of the trend from all ten tick slots.
[[gnu::cold]] inline void endSeedPhase(EvaluationWindows& windows, EvaluationState& state) {
  state.seedValue = seedAverage(windows.tickSlots);
  state.trendValue = state.seedValue;
  windows.datePos = 0;
  windows.tickPos = 0;
  windows.mainPhase = true;
}

// Reads the next record of the log into the windows and takes its steps:
// in the main phase, the trend moved by the tick of the record before, then
// the indicator's step, in `state` and `run`. False at the end of the log
// (the seed phase is then ended, if it was not).
[[gnu::always_inline]] inline bool nextRecord(EvaluationWindows& windows, TextFile& log, EvaluationState& state,
                                              IndicatorRun& run, PassRecord& record) {
  if (!windows.mainPhase) [[unlikely]] {
    if (windows.tickPos < kTickSlotCount) {
      const int16_t tickPos = windows.tickPos;
      const int16_t datePos = windows.datePos;
      if (readTickFields(log, windows.lineBuffer, windows.dateSlots[datePos], windows.tickSlots[tickPos],
                         windows.tickValues[tickPos]) >= 0) {
        record = {&windows.dateSlots[datePos], &windows.tickSlots[tickPos], windows.tickValues[tickPos], false, {}};
        windows.datePos = nextSlot(datePos, kDateSlotCount);
        windows.tickPos = static_cast<int16_t>(tickPos + 1);
        return true;
      }
      endSeedPhase(windows, state);
      return false;
    }
    endSeedPhase(windows, state);
  }
  const int16_t tickPos = windows.tickPos;
  const int16_t datePos = windows.datePos;
  if (readTickFields(log, windows.lineBuffer, windows.dateSlots[datePos], windows.tickSlots[tickPos],
                     windows.tickValues[tickPos]) < 0) {
    return false;
  }
  const int16_t t = windows.tickValues[tickPos == 0 ? kTickSlotCount - 1 : tickPos - 1];
  updateTrend(state, t);
  record = {&windows.dateSlots[datePos], &windows.tickSlots[tickPos], windows.tickValues[tickPos], true,
            indicatorStep(run, state, t)};
  windows.datePos = nextSlot(datePos, kDateSlotCount);
  windows.tickPos = nextSlot(tickPos, kTickSlotCount);
  run.lastTrend = state.trendValue;
  return true;
}
