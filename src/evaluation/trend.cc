#include "evaluation/trend.h"

int16_t seedAverage(const TickSlots& tickSlots) {
  int16_t sum = 0;
  for (const char* slot : tickSlots) sum = static_cast<int16_t>(sum + tickValueOf(slot));
  int16_t quotient = static_cast<int16_t>(sum / 10);
  int16_t remainder = static_cast<int16_t>(sum - 10 * quotient);
  if (remainder > 4) ++quotient;
  return quotient;
}
