#include "evaluation/trend.h"

int16_t seedAverage(const TickRing& ticks) {
  int16_t sum = 0;
  for (const char* slot : ticks) sum = static_cast<int16_t>(sum + tickValueOf(slot));
  int16_t quotient = static_cast<int16_t>(sum / 10);
  int16_t remainder = static_cast<int16_t>(sum - 10 * quotient);
  if (remainder > 4) ++quotient;
  return quotient;
}
