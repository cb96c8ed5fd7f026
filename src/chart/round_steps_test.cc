// The chart's value axes: round steps, and the axis chosen over a range.
#include "chart/round_steps.h"

#include <gtest/gtest.h>

namespace {

bool isRoundStep(int64_t step) {
  while (step % 10 == 0) step /= 10;
  return step == 1 || step == 2 || step == 5;
}

// The round step just below `step` (> 1).
int64_t roundStepBelow(int64_t step) {
  int64_t below = 1;
  for (int64_t candidate = 1; candidate < step; candidate = roundStepAtLeast(candidate + 1)) below = candidate;
  return below;
}

}  // namespace

TEST(RoundSteps, TheSmallestRoundStepAtLeastAValue) {
  const struct {
    int64_t least, step;
  } cases[] = {{-7, 1},      {0, 1},       {1, 1},         {2, 2},         {3, 5},     {5, 5},
               {6, 10},      {11, 20},     {21, 50},       {51, 100},      {101, 200}, {999, 1000},
               {1001, 2000}, {2001, 5000}, {40001, 50000}, {50001, 100000}};
  for (const auto& c : cases) EXPECT_EQ(roundStepAtLeast(c.least), c.step) << c.least;
}

TEST(RoundSteps, StepsBelowAndAboveRoundTowardTheirSide) {
  const struct {
    int64_t value, step, below, above;
  } cases[] = {{0, 100, 0, 0},      {1, 100, 0, 1},   {-1, 100, -1, 0},    {100, 100, 1, 1},
               {-100, 100, -1, -1}, {101, 100, 1, 2}, {-101, 100, -2, -1}, {-32768, 10000, -4, -3}};
  for (const auto& c : cases) {
    EXPECT_EQ(stepsBelow(c.value, c.step), c.below) << c.value << " by " << c.step;
    EXPECT_EQ(stepsAbove(c.value, c.step), c.above) << c.value << " by " << c.step;
  }
}

// Ranges of ticks and trends as charts have them, and the axis each gets in
// at most eight steps.
TEST(RoundSteps, TheAxisOverARange) {
  const struct {
    int64_t low, high;
    ValueAxis axis;
  } cases[] = {
      {0, 0, {0, 1, 1}},  // an axis is never empty
      {0, 1, {0, 1, 1}},
      {0, 8, {0, 8, 1}},   // eight steps of one fit
      {0, 9, {0, 10, 2}},  // nine do not
      {-1, 0, {-1, 0, 1}},
      {-11, 0, {-12, 0, 2}},
      {-300, 240, {-300, 300, 100}},  // a few ticks about zero
      {-500, 600, {-600, 600, 200}},
      {-1360, 4000, {-2000, 4000, 1000}},  // a trend from a wrapped seed
      {-3870, 0, {-4000, 0, 500}},         // all below zero
      {0, 1234, {0, 1400, 200}},
      {-32768, 32767, {-40000, 40000, 10000}},  // the whole 16-bit range
  };
  for (const auto& c : cases) {
    const ValueAxis axis = valueAxisOver(c.low, c.high, 8);
    EXPECT_EQ(axis.low, c.axis.low) << c.low << " to " << c.high;
    EXPECT_EQ(axis.high, c.axis.high) << c.low << " to " << c.high;
    EXPECT_EQ(axis.step, c.axis.step) << c.low << " to " << c.high;
  }
}

// Over every range about zero: the axis covers it, starts and ends on its
// steps, takes at most the steps allowed, and no smaller round step would
// have done.
TEST(RoundSteps, EveryAxisCoversItsRangeWithTheSmallestRoundStep) {
  const int64_t ends[] = {-32768, -20001, -9999, -5000, -4001, -1361, -999, -101, -99,  -17,  -8,   -1,
                          0,      1,      7,     9,     10,    99,    100,  555,  1001, 3276, 7777, 32767};
  for (int64_t maxSteps : {4, 8}) {
    for (int64_t low : ends) {
      for (int64_t high : ends) {
        if (low > 0 || high < 0) continue;
        const ValueAxis axis = valueAxisOver(low, high, maxSteps);
        SCOPED_TRACE(::testing::Message() << low << " to " << high << " in " << maxSteps);
        EXPECT_TRUE(isRoundStep(axis.step));
        EXPECT_LE(axis.low, low);
        EXPECT_GE(axis.high, high);
        EXPECT_LT(axis.low, axis.high);
        EXPECT_EQ(axis.low % axis.step, 0);
        EXPECT_EQ(axis.high % axis.step, 0);
        EXPECT_LE((axis.high - axis.low) / axis.step, maxSteps);
        EXPECT_GT(axis.low, low - axis.step);  // no step more than needed below
        EXPECT_LT(axis.high, high + axis.step + (low == high ? axis.step : 0));
        if (axis.step > 1) {
          const int64_t smaller = roundStepBelow(axis.step);
          const int64_t smallerSteps = stepsAbove(high, smaller) - stepsBelow(low, smaller);
          EXPECT_GT(smallerSteps, maxSteps) << "the step " << smaller << " would do";
        }
      }
    }
  }
}
