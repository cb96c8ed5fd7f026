#include "evaluation/indicator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "evaluation/evaluation_state.h"
#include "evaluation/report.h"
#include "evaluation/trend.h"
#include "harness.h"

namespace {

// The value by float arithmetic: the sum in single precision, A = S / 5.0
// and V = ((O - A) × 0.333) + A in the format `Wide` (extended or double),
// rounded to single, then printed by printf's "%.4f".
template <typename Wide>
std::string floatArithmeticText(int sum, int oldest) {
  // Each partial sum of whole numbers up to 25 is exact in single precision.
  volatile float s = static_cast<float>(sum);
  volatile Wide divisor = 5.0f;
  volatile float a = static_cast<float>(static_cast<Wide>(s) / divisor);
  volatile Wide blend = 0.333;
  volatile float v = static_cast<float>((static_cast<Wide>(oldest) - a) * blend + a);
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", static_cast<double>(v));
  return text;
}

std::string repeated(const std::string& text, size_t times) {
  std::string all;
  for (size_t i = 0; i < times; ++i) all += text;
  return all;
}

// The text of an indicator value as the spreadsheet file holds it.
std::string sheetLine(IndicatorValue value) {
  char text[16];
  formatTenThousandths(indicatorTenThousandths(value.sum, value.oldest), text);
  return std::string(text) + "\r\n";
}

class IndicatorTest : public ::testing::Test {
 protected:
  // Runs the main phase of a run over `ticks` (the ticks handed to the
  // steps, that is the log's from record 10 on) from a seed of `seed`;
  // returns the values the steps give, as the spreadsheet file has them.
  std::string run(int16_t seed, const std::vector<int16_t>& ticks) {
    IndicatorRun run;
    state.trendValue = seed;
    std::string values;
    for (int16_t t : ticks) {
      updateTrend(state, t);
      IndicatorValue value = indicatorStep(run, state, t);
      if (value.emitted) values += sheetLine(value);
      run.lastTrend = state.trendValue;
    }
    return values;
  }

  EvaluationState state;
};

// The 24-record log's ticks as the steps receive them: record 10's tick for
// record 11, and so on.
const std::vector<int16_t> kTicks = {500, 200, -100, 400, 300, -200, 100, 600, 500, -300, 0, 250, 450, -50};

}  // namespace

TEST(IndicatorText, EqualsSingleAndExtendedFloatArithmeticForEveryRing) {
  // O is one of the five changes, each from -5 to 5, so S - O is the sum of
  // the other four.
  for (int oldest = -5; oldest <= 5; ++oldest) {
    for (int others = -20; others <= 20; ++others) {
      int sum = oldest + others;
      char text[16];
      formatTenThousandths(indicatorTenThousandths(sum, oldest), text);
      EXPECT_EQ(text, floatArithmeticText<long double>(sum, oldest)) << "S " << sum << " O " << oldest;
      EXPECT_EQ(text, floatArithmeticText<double>(sum, oldest)) << "S " << sum << " O " << oldest;
    }
  }
}

TEST(IndicatorText, Examples) {
  struct Case {
    int sum, oldest;
    const char* text;
  } cases[] = {{3, 1, "0.7332"},   {3, -1, "0.0672"}, {0, 0, "0.0000"},  {25, 5, "5.0000"},
               {-25, -5, "-5.0000"}, {1, -1, "-0.1996"}, {-1, 1, "0.1996"}, {5, 5, "2.3320"}};
  for (const Case& c : cases) {
    char text[16];
    EXPECT_EQ(formatTenThousandths(indicatorTenThousandths(c.sum, c.oldest), text), std::string(c.text).size());
    EXPECT_STREQ(text, c.text);
  }
}

TEST(CompareToTrend, ComparesWithoutSubtracting) {
  EXPECT_EQ(compareToTrend(32767, -32768), 1);
  EXPECT_EQ(compareToTrend(-32768, 32767), -1);
  EXPECT_EQ(compareToTrend(300, 300), 0);
}

TEST_F(IndicatorTest, TheTwentyFourRecordLogStepByStep) {
  struct Row {
    int16_t trend;
    int16_t total;  // the running total once directions are taken
  } rows[] = {{90, 0},  {110, 0}, {71, 0},  {130, 0}, {160, 1}, {94, 0},  {95, 1},
              {186, 2}, {243, 3}, {144, 2}, {117, 1}, {141, 2}, {197, 3}, {152, 2}};
  state.trendValue = 0;  // the seed of -500, 0 × 8, 500
  IndicatorRun run;
  std::string values;
  for (size_t i = 0; i < kTicks.size(); ++i) {
    updateTrend(state, kTicks[i]);
    IndicatorValue value = indicatorStep(run, state, kTicks[i]);
    run.lastTrend = state.trendValue;
    EXPECT_EQ(state.trendValue, rows[i].trend) << "record " << i + 11;
    EXPECT_EQ(run.runningTotal, rows[i].total) << "record " << i + 11;
    EXPECT_EQ(value.emitted, i == kTicks.size() - 1) << "record " << i + 11;
    if (value.emitted) values += sheetLine(value);
  }
  EXPECT_EQ(state.changeCount, 5);
  const int16_t changes[] = {1, 1, 1, 1, -1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(state.changeRing[i], changes[i]);
  EXPECT_EQ(values, "0.7332\r\n");
}

TEST(IndicatorValueText, ReportAndSheetCarryTheSameText) {
  ScratchDir dir;
  TextFile report;
  TextFile sheet;
  ASSERT_TRUE(openTextFile(report, "report", FileMode::write));
  ASSERT_TRUE(openTextFile(sheet, "sheet", FileMode::write));
  writeIndicatorValue(report, sheet, {true, 3, 1});
  writeIndicatorValue(report, sheet, {true, -25, -5});
  ASSERT_TRUE(closeTextFile(report));
  ASSERT_TRUE(closeTextFile(sheet));
  EXPECT_EQ(dir.read("report"), "    0.7332    -5.0000");
  EXPECT_EQ(dir.read("sheet"), "0.7332\r\n-5.0000\r\n");
}

TEST_F(IndicatorTest, TheRingCarriesOverToTheNextRun) {
  EXPECT_EQ(run(0, kTicks), "0.7332\r\n");
  std::vector<int16_t> longer = kTicks;
  longer.insert(longer.end(), {350, 100, -400});  // records 25 to 27
  // Values from record 20 on: the ring still holds the first run's changes.
  EXPECT_EQ(run(0, longer), "0.7332\r\n0.7332\r\n0.7332\r\n0.0672\r\n0.7332\r\n0.7332\r\n0.7332\r\n0.4664\r\n");
  EXPECT_EQ(state.changeCount, 13);
}

TEST_F(IndicatorTest, AShortFirstRunStartsTheNextOneEarly) {
  std::vector<int16_t> first(kTicks.begin(), kTicks.begin() + 11);  // 21 records
  EXPECT_EQ(run(0, first), "");
  EXPECT_EQ(state.changeCount, 2);
  EXPECT_EQ(run(0, kTicks), "1.0000\r\n1.0000\r\n0.7332\r\n");
}

TEST_F(IndicatorTest, WarmUpOfAFirstRun) {
  // A first run over N records writes N - 23 values from N = 24 on.
  for (size_t records : {11u, 14u, 19u, 23u, 24u, 30u}) {
    state = EvaluationState{};
    std::vector<int16_t> ticks(records - 10, 300);
    std::string values = run(300, ticks);
    size_t expected = records >= 24 ? records - 23 : 0;
    EXPECT_EQ(values, repeated("0.0000\r\n", expected)) << records << " records";
  }
}

TEST_F(IndicatorTest, AlternatingTicksAlternateTheValue) {
  std::vector<int16_t> ticks;
  for (int record = 10; record < 30; ++record) ticks.push_back(record % 2 == 1 ? 300 : -300);
  EXPECT_EQ(run(0, ticks), "0.4664\r\n-0.4664\r\n0.4664\r\n-0.4664\r\n0.4664\r\n-0.4664\r\n0.4664\r\n");
}

TEST_F(IndicatorTest, ARisingTickAgainstALaggingTrendGivesFive) {
  std::vector<int16_t> ticks(1, 0);  // record 10's tick, then twenty of 300
  ticks.insert(ticks.end(), 19, 300);
  EXPECT_EQ(run(0, ticks), repeated("5.0000\r\n", 7));
}
