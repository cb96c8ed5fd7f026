// The indicator: directions of the ticks against the trend, their running
// total, its change over five steps, and a blend of the mean of the last
// five changes with the oldest of them.
#pragma once

#include <cstdint>

// The values of one evaluation run; startIndicatorRun sets them afresh.
struct IndicatorRun {
  int64_t trendSteps = 0;    // main-phase records seen (wide: never wraps)
  int16_t lastTrend = 0;     // trendValue at the end of the previous record
  int16_t runningTotal = 0;  // sum of the directions, wrapping in 16 bits
  int16_t totalHistory[6] = {};
  int16_t historyPos = 0;
  int64_t totalsStored = 0;  // wide: never wraps
};

extern IndicatorRun indicatorRun;

void startIndicatorRun();

// +1 if a > b, -1 if a < b, 0 if equal.
int16_t compareToTrend(int16_t a, int16_t b);

// One step for the tick value t that updateTrend has just folded in.
void indicatorStep(int16_t t);

// Stores the change ending at totalHistory[k]; once five changes are held,
// writes an indicator value. Returns whether it wrote one.
bool recordChange(const int16_t (&totalHistory)[6], int16_t k);

// Computes the indicator value from the ring and the slot of its oldest
// change, writes it to the report and the spreadsheet file, and returns it
// in ten-thousandths: exactly the value the four decimals show.
int32_t smoothChanges(const int16_t (&changeRing)[5], int16_t changePos);

// The indicator value, in ten-thousandths, for the sum S of the five changes
// and the oldest change O: A + (O - A) × 0.333 with A = S / 5, which is
// 0.1334 × S + 0.333 × O exactly.
constexpr int32_t indicatorTenThousandths(int32_t sum, int32_t oldest) { return 1334 * sum + 3330 * oldest; }
