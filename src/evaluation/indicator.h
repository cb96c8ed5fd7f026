// The indicator: directions of the ticks against the trend, their running
// total, its change over five steps, and a blend of the mean of the last
// five changes with the oldest of them.
#pragma once

#include <cstdint>

#include "evaluation/evaluation_state.h"

// The values of one evaluation run, all zero at its start.
struct IndicatorRun {
  int64_t trendSteps = 0;    // main-phase records seen (wide: never wraps)
  int16_t runningTotal = 0;  // sum of the directions, wrapping in 16 bits
  int16_t totalHistory[6] = {};
  int16_t historyPos = 0;
  int64_t totalsStored = 0;  // wide: never wraps
};

// +1 if a > b, -1 if a < b, 0 if equal.
constexpr int16_t compareToTrend(int16_t a, int16_t b) { return static_cast<int16_t>((a > b) - (a < b)); }

// An indicator value, as the sum S of the five changes held and the
// oldest of them, O: the value is 0.1334 × S + 0.333 × O (report.h).
struct IndicatorValue {
  bool emitted = false;  // false: this step produced no value
  int8_t sum = 0;        // S, -25..25
  int8_t oldest = 0;     // O, -5..5
};

// The indicator value of the ring and the slot of its oldest change: the
// mean of the five changes blended a third of the way toward the oldest.
inline IndicatorValue smoothChanges(const int16_t (&changeRing)[5], int16_t changePos) {
  // Element by element: a change was stored in the ring just now, and one
  // wide load of the whole ring would stall waiting for that store.
  int32_t sum = changeRing[0];
  sum += changeRing[1];
  sum += changeRing[2];
  sum += changeRing[3];
  sum += changeRing[4];
  return {true, static_cast<int8_t>(sum), static_cast<int8_t>(changeRing[changePos])};
}

// Stores in `state` the change ending at totalHistory[k]; once five changes
// are held, returns the indicator value they give.
inline IndicatorValue recordChange(EvaluationState& state, const int16_t (&totalHistory)[6], int16_t k) {
  constexpr int64_t kEmissionStart = 5;    // values once changeCount >= 5
  const int partner = k == 5 ? 0 : k + 1;  // the total of five direction steps ago
  state.changeRing[state.changePos] = static_cast<int16_t>(totalHistory[k] - totalHistory[partner]);
  state.changePos = state.changePos == 4 ? 0 : static_cast<int16_t>(state.changePos + 1);
  ++state.changeCount;
  if (state.changeCount < kEmissionStart) return {};
  // changePos has moved on: it names the oldest change held.
  return smoothChanges(state.changeRing, state.changePos);
}

// One step of the run for the previous record's tick, which this record's
// trend step has just folded into `state`, moving the trend from
// `trendBefore`. Returns the indicator value of this record, if it has one;
// the caller writes it.
inline IndicatorValue indicatorStep(IndicatorRun& run, EvaluationState& state, int16_t previousTick,
                                    int16_t trendBefore) {
  constexpr int64_t kDirectionStart = 4;  // directions once trendSteps > 4
  constexpr int64_t kChangeStart = 5;     // changes once totalsStored >= 5
  ++run.trendSteps;
  if (run.trendSteps <= kDirectionStart) return {};
  // Above or below the trend that the tick then moved.
  const int16_t direction = compareToTrend(previousTick, trendBefore);
  run.runningTotal = static_cast<int16_t>(run.runningTotal + direction);
  run.totalHistory[run.historyPos] = run.runningTotal;
  IndicatorValue value;
  if (run.totalsStored >= kChangeStart) value = recordChange(state, run.totalHistory, run.historyPos);
  run.historyPos = run.historyPos == 5 ? 0 : static_cast<int16_t>(run.historyPos + 1);
  ++run.totalsStored;
  return value;
}
