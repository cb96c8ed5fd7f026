#include "evaluation/trend.h"

#include "evaluation/evaluation_state.h"

namespace {

// The smoothing factor is the double nearest 0.182 (3FC74BC6A7EF9DB2h):
// exactly kFactorSignificand × 2^-55.
constexpr int64_t kFactorSignificand = 0x174BC6A7EF9DB2;
constexpr int kFactorShift = 55;

// kFactorSignificand split at bit 32, so that every product fits 64 bits.
constexpr int64_t kFactorHigh = kFactorSignificand >> 32;
constexpr int64_t kFactorLow = kFactorSignificand & 0xFFFFFFFF;
constexpr int kHighShift = kFactorShift - 32;

}  // namespace

void seedAverage(const TickSlots& tickSlots) {
  int16_t sum = 0;
  for (const char* slot : tickSlots) sum = static_cast<int16_t>(sum + tickValueOf(slot));
  int16_t quotient = static_cast<int16_t>(sum / 10);
  int16_t remainder = static_cast<int16_t>(sum - 10 * quotient);
  if (remainder > 4) ++quotient;
  evaluationState.seedValue = quotient;
}

int16_t trendStep(int16_t previous, int16_t tick) {
  const int64_t diff = static_cast<int16_t>(tick - previous);
  // The exact value is T / 2^55 with T = previous × 2^55 + diff × significand.
  // T = upper × 2^32 + rest, 0 <= rest < 2^32, computed without overflow:
  // |upper| < 2^39, |diff × kFactorLow| < 2^47.
  const int64_t lower = diff * kFactorLow;
  const int64_t upper = previous * (int64_t{1} << kHighShift) + diff * kFactorHigh + (lower >> 32);
  const uint64_t rest = static_cast<uint64_t>(lower) & 0xFFFFFFFFu;
  // floor(T / 2^55) = floor(upper / 2^23), because rest < 2^32.
  int64_t whole = upper >> kHighShift;
  const bool exact = (upper & ((int64_t{1} << kHighShift) - 1)) == 0 && rest == 0;
  if (upper < 0 && !exact) ++whole;  // toward zero, not down
  return static_cast<int16_t>(whole);
}

void updateTrend(int16_t tick) {
  evaluationState.previousTrend = evaluationState.trendValue;
  evaluationState.trendValue = trendStep(evaluationState.previousTrend, tick);
}
