// Independent ways to compute one trend step, for checking trendStep.
#pragma once

#include <cstdint>
#include <limits>

// The rule in decimal: previous + diff × 0.182 is at least 0.002 from every
// whole number unless diff is a multiple of 500; then the stored constant's
// shortfall (it lies just below 0.182) moves the result one unit toward
// zero when the whole number N lies on diff's side of zero.
inline int16_t decimalTrendStep(int16_t previous, int16_t tick) {
  int32_t diff = static_cast<int16_t>(tick - previous);
  int32_t thousandths = previous * 1000 + diff * 182;
  int32_t whole = thousandths / 1000;  // toward zero
  if (thousandths % 1000 == 0) {
    if (diff > 0 && whole > 0) --whole;
    if (diff < 0 && whole < 0) ++whole;
  }
  return static_cast<int16_t>(whole);
}

// The step in extended float arithmetic: a 64-bit significand,
// rounding after the multiplication and after the addition. Only where
// long double is that format.
constexpr bool kHaveExtendedPrecision = std::numeric_limits<long double>::digits == 64;

inline int16_t extendedTrendStep(int16_t previous, int16_t tick) {
  volatile long double factor = 0.182;  // the double nearest 0.182, widened exactly
  int16_t diff = static_cast<int16_t>(tick - previous);
  volatile long double product = static_cast<long double>(diff) * factor;
  volatile long double sum = product + static_cast<long double>(previous);
  return static_cast<int16_t>(static_cast<int64_t>(sum));
}
