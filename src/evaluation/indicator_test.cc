#include "evaluation/indicator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "evaluation/evaluation_pass.h"
#include "evaluation/evaluation_state.h"
#include "evaluation/report.h"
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

// What the pass hands its step for one record.
struct Seen {
  PassPhase phase;
  int16_t trend;
  IndicatorValue indicator;
};

// Runs the pass, as every command runs it, over a log of one record per
// tick, with the ring of changes in `state`; returns what each record gave.
std::vector<Seen> passOver(EvaluationState& state, const std::vector<int16_t>& ticks) {
  ScratchDir dir;
  std::string log;
  for (int16_t tick : ticks) log += "01/01/93   " + std::to_string(tick) + "\r\n";
  dir.write("TICK.PRN", log);
  static TextFile file;  // static storage: its buffer is large
  EXPECT_TRUE(openTextFile(file, "TICK.PRN", FileMode::read));
  std::vector<Seen> seen;
  runEvaluationPass(state, file, [&](const PassRecord& record) {
    seen.push_back({record.phase, record.trend, record.indicator});
    return true;
  });
  closeTextFile(file);
  return seen;
}

// The values of a pass as the spreadsheet file gets them.
std::string valuesOf(const std::vector<Seen>& seen) {
  std::string values;
  for (const Seen& record : seen) {
    if (record.indicator.emitted) values += sheetLine(record.indicator);
  }
  return values;
}

// The 24-record log: a seed of 0, then the ticks the steps move by.
const std::vector<int16_t> kTwentyFour = {-500, 0,   0,    0,   0,   0,   0,    0, 0,   500, 200, -100,
                                          400,  300, -200, 100, 600, 500, -300, 0, 250, 450, -50, 350};

std::vector<int16_t> times(size_t count, int16_t tick) { return std::vector<int16_t>(count, tick); }

std::vector<int16_t> joined(std::vector<int16_t> first, const std::vector<int16_t>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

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
  } cases[] = {{3, 1, "0.7332"},     {3, -1, "0.0672"},  {0, 0, "0.0000"},  {25, 5, "5.0000"},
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

TEST(EvaluationPass, TheTwentyFourRecordLogStepByStep) {
  // The trend after each main-phase record, records 11 to 24.
  const int16_t trends[] = {90, 110, 71, 130, 160, 94, 95, 186, 243, 144, 117, 141, 197, 152};
  EvaluationState state;
  const std::vector<Seen> seen = passOver(state, kTwentyFour);
  ASSERT_EQ(seen.size(), 24u);
  for (size_t i = 0; i < seen.size(); ++i) {
    const int record = static_cast<int>(i) + 1;
    EXPECT_EQ(seen[i].phase, record <= 10 ? PassPhase::seed : PassPhase::main) << "record " << record;
    if (record > 10) {
      EXPECT_EQ(seen[i].trend, trends[i - 10]) << "record " << record;
    }
    EXPECT_EQ(seen[i].indicator.emitted, record == 24) << "record " << record;
  }
  EXPECT_EQ(valuesOf(seen), "0.7332\r\n");
  // The changes of records 20 to 24, in the ring for the next pass.
  EXPECT_EQ(state.changeCount, 5);
  const int16_t changes[] = {1, 1, 1, 1, -1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(state.changeRing[i], changes[i]);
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

// Passes one after another in one run of the program, each from a log of
// its own: the values each writes.
TEST(EvaluationPass, ValuesOfEachPassInOneRunOfTheProgram) {
  struct Case {
    const char* name;
    std::vector<std::vector<int16_t>> logs;  // one pass over each, in turn
    std::vector<std::string> values;         // what each pass writes
  } cases[] = {
      {"the 24-record log", {kTwentyFour}, {"0.7332\r\n"}},
      {"the ring carries over to the next pass",
       {kTwentyFour, joined(kTwentyFour, {100, -400, 300})},
       {"0.7332\r\n", "0.7332\r\n0.7332\r\n0.7332\r\n0.0672\r\n0.7332\r\n0.7332\r\n0.7332\r\n0.4664\r\n"}},
      {"a short first pass starts the next one early",
       {std::vector<int16_t>(kTwentyFour.begin(), kTwentyFour.begin() + 21), kTwentyFour},
       {"", "1.0000\r\n1.0000\r\n0.7332\r\n"}},
      {"23 records give none", {times(23, 300)}, {""}},
      {"24 records give one", {times(24, 300)}, {"0.0000\r\n"}},
      {"30 records give seven", {times(30, 300)}, {repeated("0.0000\r\n", 7)}},
      {"11, 14 and 19 records give none, and store no change before record 20",
       {times(11, 300), times(14, 300), times(19, 300), times(24, 300)},
       {"", "", "", "0.0000\r\n"}},
      {"alternating ticks alternate the value",
       {[] {
         std::vector<int16_t> ticks;
         for (int record = 1; record <= 30; ++record) ticks.push_back(record % 2 == 1 ? 300 : -300);
         return ticks;
       }()},
       {"0.4664\r\n-0.4664\r\n0.4664\r\n-0.4664\r\n0.4664\r\n-0.4664\r\n0.4664\r\n"}},
      {"a rising tick against a lagging trend gives five",
       {joined(times(10, 0), times(20, 300))},
       {repeated("5.0000\r\n", 7)}},
      // From -1 toward 0 the trend moves to -0.818, truncated toward zero to
      // 0: onto the tick itself. The direction is +1, against the trend
      // from before the move; against the moved one it would be 0 (-2.2668).
      {"a trend that lands on its tick",
       {[] {
         std::vector<int16_t> ticks = times(9, 0);
         for (int record = 10; record <= 24; ++record) ticks.push_back(record % 2 == 0 ? -6 : 0);
         return ticks;
       }()},
       {"0.4664\r\n"}},
  };
  for (const Case& c : cases) {
    EvaluationState state;  // as the program starts
    for (size_t pass = 0; pass < c.logs.size(); ++pass) {
      EXPECT_EQ(valuesOf(passOver(state, c.logs[pass])), c.values[pass]) << c.name << ", pass " << pass + 1;
    }
  }
}

// A step that stops the pass ends the reading there.
TEST(EvaluationPass, AStepThatStopsEndsThePass) {
  ScratchDir dir;
  std::string log;
  for (int i = 0; i < 30; ++i) log += "01/01/93   300\r\n";
  dir.write("TICK.PRN", log);
  static TextFile file;
  ASSERT_TRUE(openTextFile(file, "TICK.PRN", FileMode::read));
  EvaluationState state;
  int records = 0;
  runEvaluationPass(state, file, [&](const PassRecord&) { return ++records < 12; });
  closeTextFile(file);
  EXPECT_EQ(records, 12);
}
