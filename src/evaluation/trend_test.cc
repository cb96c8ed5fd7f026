/*
 * Checks the seed average and the trend step, first against worked tables, then against the
 * separate calculations of trend_reference.h. Seed cases pass through fillSlots, which lays their
 * texts into a ring. Step cases call trendStep directly, and one test feeds each result back in as
 * the next previous trend. The extended-precision reference counts only where
 * kHaveExtendedPrecision holds; the decimal one always does.
 */
#include "evaluation/trend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "trend_reference.h"

namespace {
// Clearing first makes the unnamed slots empty texts, which add 0 to the sum. Takes at most ten
// texts, each fitting a slot with its terminator.
void fillSlots(TickRing& slots, std::vector<const char*> texts) {
  std::memset(slots, 0, sizeof slots);
  for (size_t i = 0; i < texts.size(); ++i) std::strcpy(slots[i], texts[i]);
}
}  // namespace

TEST(SeedAverage, RoundsPositiveSumsAndTruncatesNegativeOnes) {
  struct Case {
    std::vector<const char*> slots;  // the rest stay empty
    int32_t sum;                     // the whole sum, before it wraps
    int16_t seed;
  } cases[] = {
      {std::vector<const char*>(10, "300"), 3000, 300},
      {{"15"}, 15, 2},
      {{"14"}, 14, 1},
      {{"25"}, 25, 3},
      {{"-15"}, -15, -1},
      {{"-19"}, -19, -1},
      {{"-5"}, -5, 0},
      {{"10", "20", "30"}, 60, 6},
      {{}, 0, 0},
      {std::vector<const char*>(10, "3276"), 32760, 3276},
      {std::vector<const char*>(10, "3277"), 32770, -3276},   // wraps to -32766
      {std::vector<const char*>(10, "4000"), 40000, -2553},   // wraps to -25536
      {std::vector<const char*>(10, "-3277"), -32770, 3277},  // wraps to 32766
      {std::vector<const char*>(10, "-32768"), -327680, 0},   // wraps to 0
      {{"abc", "", "7x"}, 7, 1},
      {{"40000"}, -25536, -2553},  // the tick itself is cut to 16 bits first
  };
  for (const Case& c : cases) {
    TickRing slots;
    fillSlots(slots, c.slots);
    EXPECT_EQ(seedSum(slots), c.sum) << (c.slots.empty() ? "empty" : c.slots[0]);
    EXPECT_EQ(seedAverage(slots), c.seed) << (c.slots.empty() ? "empty" : c.slots[0]);
  }
}

// The last two cases wrap: from -30000 to 30000 the difference 60000 becomes -5536, so the trend
// moves away, to -31007.55, cut to -31007.
TEST(TrendStep, MovesTowardTheTickAndTruncates) {
  struct Case {
    int16_t previous, tick, trend;
  } cases[] = {
      {0, 500, 90},  // arithmetic in doubles would give 91: the constant lies below 0.182
      {0, -500, -90},
      {100, 600, 190},
      {0, 1000, 181},
      {-200, 300, -109},
      {-600, -100, -509},
      {600, 100, 509},
      {-91, 409, 0},
      {0, 5, 0},
      {0, 6, 1},
      {-10, -5, -9},
      {300, 300, 300},
      {32000, 32767, 32139},
      {-30000, 30000, -31007},
      {-32768, 1, 26805},
  };
  for (const Case& c : cases) EXPECT_EQ(trendStep(c.previous, c.tick), c.trend) << c.previous << " toward " << c.tick;
}

// Truncation stops a rise short: at 295 toward 300 the step would add 0.91, which is cut off. A
// fall to 0 arrives, as 1 - 0.182 is cut to 0.
TEST(TrendStep, HeldTicksSettleWhereTruncationStopsThem) {
  struct Case {
    int16_t start, tick;
    std::vector<int16_t> firstSteps;
    int settlesAt;  // step on which the trend reaches `settled` and stays
    int16_t settled;
  } cases[] = {
      {0, 300, {54, 98, 134, 164, 188}, 23, 295},
      {1000, 0, {818, 669, 547}, 29, 0},
      {0, 500, {90, 164, 225, 275}, 0, 0},
  };
  for (const Case& c : cases) {
    int16_t trend = c.start;
    std::vector<int16_t> steps;
    for (int i = 0; i < 60; ++i) {
      trend = trendStep(trend, c.tick);
      steps.push_back(trend);
    }
    for (size_t i = 0; i < c.firstSteps.size(); ++i) EXPECT_EQ(steps[i], c.firstSteps[i]) << "step " << i + 1;
    // A settlesAt of 0 means only the first steps are compared.
    if (c.settlesAt == 0) continue;
    // Step n is steps[n - 1], so this is the step before settling; it must differ, or the trend
    // arrived earlier.
    EXPECT_NE(steps[c.settlesAt - 2], c.settled);
    for (size_t i = static_cast<size_t>(c.settlesAt - 1); i < steps.size(); ++i) EXPECT_EQ(steps[i], c.settled);
  }
}

TEST(TrendStep, MultiplesOf500FollowTheConstantsShortfall) {
  // Every previous trend with every diff that is a multiple of 500: the
  // cases where the constant's binary value decides the result.
  int mismatches = 0;
  // The counter is an int because an int16_t could never exceed INT16_MAX to end the loop.
  for (int previous = INT16_MIN; previous <= INT16_MAX; ++previous) {
    for (int diff = -65 * 500; diff <= 65 * 500; diff += 500) {
      auto p = static_cast<int16_t>(previous);
      // The tick may wrap, but the 16-bit subtraction in trendStep restores diff: 32000 + 1000
      // gives -32536, and the difference is 1000 again.
      auto tick = static_cast<int16_t>(previous + diff);
      int16_t step = trendStep(p, tick);
      bool agrees =
          step == decimalTrendStep(p, tick) && (!kHaveExtendedPrecision || step == extendedTrendStep(p, tick));
      // Counts every mismatch but prints only the first four.
      if (!agrees && ++mismatches < 5) {
        ADD_FAILURE() << previous << " toward " << tick;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(TrendStep, AgreesWithBothReferencesOnASample) {
  // A fixed seed repeats the same pairs on every run.
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> any(INT16_MIN, INT16_MAX);
  for (int i = 0; i < 2000000; ++i) {
    auto previous = static_cast<int16_t>(any(random));
    auto tick = static_cast<int16_t>(any(random));
    int16_t step = trendStep(previous, tick);
    ASSERT_EQ(step, decimalTrendStep(previous, tick)) << previous << " toward " << tick;
    if (kHaveExtendedPrecision) {
      ASSERT_EQ(step, extendedTrendStep(previous, tick)) << previous << " toward " << tick;
    }
  }
}
