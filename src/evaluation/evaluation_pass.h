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
  alignas(16) DateField dateSlots[kDateSlotCount];  // stored a word at a time
  TickSlots tickSlots;
  int16_t tickValues[kTickSlotCount];
  char lineBuffer[kTickLineSize];
};

// The slots the next record fills. Kept apart from the windows, whose slots
// the reader writes through pointers, so that they can live in registers.
struct WindowPositions {
  int16_t tickPos = 0;
  int16_t datePos = 0;
};

// Empties the windows for a new pass.
inline void startPass(EvaluationWindows& windows, WindowPositions& positions) {
  for (int slot = 0; slot < kTickSlotCount; ++slot) {
    clearTickFields(windows.dateSlots[slot % kDateSlotCount], windows.tickSlots[slot]);
    windows.tickValues[slot] = 0;
  }
  positions = WindowPositions{};
}

// A ring position one slot on: back to 0 past the last slot.
inline int16_t nextSlot(int16_t position, int slotCount) {
  return position + 1 == slotCount ? 0 : static_cast<int16_t>(position + 1);
}

// Reads the next record of the log into the slots at `positions`, as the
// reader splits it. Returns the number of fields it supplied, or -1 at the
// end of the log.
[[gnu::always_inline]] inline int readRecord(EvaluationWindows& windows, const WindowPositions& positions,
                                             TextFile& log) {
  return readTickFields(log, windows.lineBuffer, windows.dateSlots[positions.datePos],
                        windows.tickSlots[positions.tickPos], windows.tickValues[positions.tickPos]);
}

// The slots of the record just read, as its record line shows them.
inline const DateField& recordDate(const EvaluationWindows& windows, const WindowPositions& positions) {
  return windows.dateSlots[positions.datePos];
}
inline const TickField& recordTick(const EvaluationWindows& windows, const WindowPositions& positions) {
  return windows.tickSlots[positions.tickPos];
}
inline int16_t recordTickValue(const EvaluationWindows& windows, const WindowPositions& positions) {
  return windows.tickValues[positions.tickPos];
}

// The seed phase takes the first ten records: after each, the next slots.
constexpr int kSeedRecords = kTickSlotCount;
inline void endSeedRecord(WindowPositions& positions) {
  positions.datePos = nextSlot(positions.datePos, kDateSlotCount);
  positions.tickPos = static_cast<int16_t>(positions.tickPos + 1);
}

// The end of the seed phase, after ten records or when the log ended
// sooner: the seed of the trend from all ten tick slots, filled or not; the
// windows start over at their first slots.
inline void endSeedPhase(EvaluationWindows& windows, WindowPositions& positions, EvaluationState& state) {
  state.seedValue = seedAverage(windows.tickSlots);
  state.trendValue = state.seedValue;
  positions = WindowPositions{};
}

// The steps of a main-phase record just read: the trend moved by the tick
// of the record before, then the indicator's step, in `state` and `run`;
// then the next slots. Returns the record's indicator value, if it has one.
[[gnu::always_inline]] inline IndicatorValue stepRecord(const EvaluationWindows& windows,
                                                        WindowPositions& positions, EvaluationState& state,
                                                        IndicatorRun& run) {
  const int16_t tickPos = positions.tickPos;
  const int16_t t = windows.tickValues[tickPos == 0 ? kTickSlotCount - 1 : tickPos - 1];
  updateTrend(state, t);
  const IndicatorValue value = indicatorStep(run, state, t);
  positions.datePos = nextSlot(positions.datePos, kDateSlotCount);
  positions.tickPos = nextSlot(tickPos, kTickSlotCount);
  run.lastTrend = state.trendValue;
  return value;
}
