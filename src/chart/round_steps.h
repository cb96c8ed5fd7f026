// Round steps for the chart's axes: 1, 2 or 5 times a power of ten, as a
// reader counts along an axis.
#pragma once

#include <cstdint>

// The smallest round step that is at least `least` (1 for anything below).
constexpr int64_t roundStepAtLeast(int64_t least) {
  constexpr int64_t kFactors[] = {1, 2, 5};
  for (int64_t power = 1;; power *= 10) {
    for (int64_t factor : kFactors) {
      if (factor * power >= least) return factor * power;
    }
  }
}

// A value axis from `low` to `high` in whole steps of `step`.
struct ValueAxis {
  int64_t low;
  int64_t high;
  int64_t step;
};

// `value` divided by `step` (> 0), rounded down and up.
constexpr int64_t stepsBelow(int64_t value, int64_t step) {
  return value >= 0 ? value / step : -((-value + step - 1) / step);
}
constexpr int64_t stepsAbove(int64_t value, int64_t step) { return -stepsBelow(-value, step); }

// The axis over the values `low` to `high` (low <= high, whole numbers):
// the smallest round step that covers them in at most `maxSteps` steps,
// from the step at or below `low` to the one at or above `high`. An axis
// is never empty: a single value gets the step above it too.
constexpr ValueAxis valueAxisOver(int64_t low, int64_t high, int64_t maxSteps) {
  for (int64_t step = 1;; step = roundStepAtLeast(step + 1)) {
    const int64_t first = stepsBelow(low, step);
    int64_t last = stepsAbove(high, step);
    if (last == first) ++last;
    if (last - first <= maxSteps) return {first * step, last * step, step};
  }
}
