/*
 * Averages the ten held tick texts into the trend's starting value.
 */
#include "evaluation/trend.h"

int32_t seedSum(const TickRing& ticks) {
  int32_t sum = 0;
  for (const char* slot : ticks) sum += tickValueOf(slot);
  return sum;
}

int16_t seedAverage(const TickRing& ticks) {
  const int16_t sum = static_cast<int16_t>(seedSum(ticks));  // wraps in 16 bits
  int16_t quotient = static_cast<int16_t>(sum / 10);
  int16_t remainder = static_cast<int16_t>(sum - 10 * quotient);
  // A negative sum's remainder is never positive, so -19 stays -1.
  if (remainder > 4) ++quotient;
  return quotient;
}
