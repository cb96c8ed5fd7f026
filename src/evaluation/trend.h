// The seed average and the trend value: a whole number following the ticks
// with a weight of 0.182 on each new one.
#pragma once

#include <cstdint>

#include "ticklog/tick_record.h"

// The tick texts of the latest ten records, as the pass holds them
// (evaluation_pass.h): the seed is the mean of the first ten.
constexpr int kTickRingSize = 10;
using TickRing = char[kTickRingSize][kTickTextSize];

// The sum of the ten slots' tick values, as a whole number. The seed takes
// its low 16 bits, so a sum beyond -32768..32767 wraps there (ten ticks of
// 4000, 40000, give -25536).
int32_t seedSum(const TickRing& ticks);

// The seed of the trend: the mean of the ten slots' tick values, the 16-bit
// sum divided by 10, rounded half up when positive, truncated when negative.
int16_t seedAverage(const TickRing& ticks);

// The step itself: previous + diff × c truncated toward zero, to its low 16
// bits, where diff is the 16-bit difference tick - previous and c is the
// double nearest 0.182 taken at its exact binary value.
inline int16_t trendStep(int16_t previous, int16_t tick) {
  // c is exactly kSignificand × 2^-55 (the double 3FC74BC6A7EF9DB2h), split
  // at bit 32 so that every product fits 64 bits.
  constexpr int64_t kSignificand = 0x174BC6A7EF9DB2;
  constexpr int64_t kHigh = kSignificand >> 32;
  constexpr int64_t kLow = kSignificand & 0xFFFFFFFF;
  constexpr int kHighShift = 55 - 32;
  const int64_t diff = static_cast<int16_t>(tick - previous);
  // The exact value is T / 2^55 with T = previous × 2^55 + diff × significand.
  // T = upper × 2^32 + rest, 0 <= rest < 2^32, computed without overflow:
  // |upper| < 2^39, |diff × kLow| < 2^47.
  const int64_t lower = diff * kLow;
  const int64_t upper = previous * (int64_t{1} << kHighShift) + diff * kHigh + (lower >> 32);
  const uint64_t rest = static_cast<uint64_t>(lower) & 0xFFFFFFFFu;
  // floor(T / 2^55) = floor(upper / 2^23), because rest < 2^32.
  int64_t whole = upper >> kHighShift;
  const bool exact = (upper & ((int64_t{1} << kHighShift) - 1)) == 0 && rest == 0;
  if (upper < 0 && !exact) ++whole;  // toward zero, not down
  return static_cast<int16_t>(whole);
}
