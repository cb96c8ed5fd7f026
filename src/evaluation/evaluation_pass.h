// One pass of the evaluation over the tick log, and the one place that puts
// its steps in order: the rings through which the log is read, the seed
// phase, then the trend and indicator steps of every record after it. The
// evaluation, the chart and every other reader of the evaluated log hand
// runEvaluationPass a step of their own, which gets each record as it is
// read and does with it what that command does (write it, draw it).
#pragma once

#include <cstdint>

#include "evaluation/evaluation_state.h"
#include "evaluation/indicator.h"
#include "evaluation/trend.h"
#include "platform/platform.h"
#include "ticklog/tick_fields.h"
#include "ticklog/tick_record.h"

// The two phases of a pass: the first ten records seed the trend; every
// record after them moves the trend and takes a step of the indicator.
enum class PassPhase : unsigned char { seed, main };

// One record of the pass, as a step gets it.
struct PassRecord {
  const DateText& date;  // its date slot, as its record line shows it
  const TickText& tick;  // its tick slot, likewise
  int16_t tickValue;     // the tick value of that slot's text
  PassPhase phase;
  int16_t trend;             // main phase: the trend after this record's step
  IndicatorValue indicator;  // main phase: the value it gives, if any
};

// The rings the log is read through. A record fills the slot of each ring
// that its turn has come to; a field that the record lacks (a blank line has
// neither, a line of one word no tick) leaves its slot as it was, so that
// the record shows the text that slot last got, five records before for a
// date and ten for a tick, or nothing. The tick ring has ten slots because
// the seed is the mean of the first ten ticks; the date ring has five. Both
// sizes show in the report whenever a field is missing, so they are part of
// its form.
constexpr int kDateRingSize = 5;
struct RecordRings {
  alignas(16) DateText dates[kDateRingSize];  // stored a word at a time
  TickRing ticks;
  int16_t tickValues[kTickRingSize];  // beside each tick slot, its text's value
  char lineBuffer[kTickLineSize];     // a chunk that the fast reader cannot split in place
};

// A ring position one slot on: back to 0 past the last slot.
inline int16_t nextSlot(int16_t position, int slotCount) {
  return position + 1 == slotCount ? 0 : static_cast<int16_t>(position + 1);
}

// Reads `log` from where it stands to its end (or a read error: the caller
// asks the file) and calls step(const PassRecord&) for every record, which
// returns false to stop the pass there. The steps work on `state`: its ring
// of changes goes on from where earlier passes left it, and holds this
// pass's changes afterwards.
template <typename Step>
inline void runEvaluationPass(EvaluationState& state, TextFile& log, Step&& step) {
  RecordRings rings;
  for (int slot = 0; slot < kTickRingSize; ++slot) {
    clearTickFields(rings.dates[slot % kDateRingSize], rings.ticks[slot]);
    rings.tickValues[slot] = 0;
  }
  // The positions and a copy of the state are locals, which the compiler
  // can keep in registers (the rings are written through pointers); the
  // copy is stored back when the pass ends.
  int16_t tickPos = 0;
  int16_t datePos = 0;
  EvaluationState local = state;
  auto readRecord = [&] {
    return readTickFields(log, rings.lineBuffer, rings.dates[datePos], rings.ticks[tickPos], rings.tickValues[tickPos]);
  };

  // The seed phase: the first ten records only fill the rings.
  bool goOn = true;
  while (goOn && tickPos < kTickRingSize && readRecord() >= 0) {
    goOn = step(PassRecord{rings.dates[datePos], rings.ticks[tickPos], rings.tickValues[tickPos], PassPhase::seed, 0,
                           IndicatorValue{}});
    datePos = nextSlot(datePos, kDateRingSize);
    ++tickPos;
  }

  // The seed, after ten records or when the log ended sooner: from all ten
  // tick slots, filled or not. The rings start over at their first slots.
  local.trendValue = seedAverage(rings.ticks);
  tickPos = 0;
  datePos = 0;

  // The main phase: each record moves the trend by the tick of the record
  // before it, the slot before its own, and the indicator compares that
  // tick with the trend from before the move.
  IndicatorRun run;
  while (goOn && readRecord() >= 0) {
    const int16_t previousTick = rings.tickValues[tickPos == 0 ? kTickRingSize - 1 : tickPos - 1];
    const int16_t trendBefore = local.trendValue;
    local.trendValue = trendStep(trendBefore, previousTick);
    const IndicatorValue indicator = indicatorStep(run, local, previousTick, trendBefore);
    goOn = step(PassRecord{rings.dates[datePos], rings.ticks[tickPos], rings.tickValues[tickPos], PassPhase::main,
                           local.trendValue, indicator});
    datePos = nextSlot(datePos, kDateRingSize);
    tickPos = nextSlot(tickPos, kTickRingSize);
  }
  state = local;
}
