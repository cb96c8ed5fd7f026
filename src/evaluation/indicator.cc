#include "evaluation/indicator.h"

#include "evaluation/evaluation_state.h"
#include "evaluation/report.h"

IndicatorRun indicatorRun;

namespace {
constexpr int64_t kDirectionStart = 4;  // directions once trendSteps > 4
constexpr int64_t kChangeStart = 5;     // changes once totalsStored >= 5
constexpr int64_t kEmissionStart = 5;   // values once changeCount >= 5
}  // namespace

void startIndicatorRun() { indicatorRun = IndicatorRun{}; }

int16_t compareToTrend(int16_t a, int16_t b) { return static_cast<int16_t>((a > b) - (a < b)); }

void indicatorStep(int16_t t) {
  IndicatorRun& run = indicatorRun;
  ++run.trendSteps;
  if (run.trendSteps <= kDirectionStart) return;
  // lastTrend is the trend from before this record's step folded t in.
  int16_t direction = compareToTrend(t, run.lastTrend);
  run.runningTotal = static_cast<int16_t>(run.runningTotal + direction);
  run.totalHistory[run.historyPos] = run.runningTotal;
  if (run.totalsStored >= kChangeStart) recordChange(run.totalHistory, run.historyPos);
  run.historyPos = run.historyPos + 1 > 5 ? 0 : static_cast<int16_t>(run.historyPos + 1);
  ++run.totalsStored;
}

bool recordChange(const int16_t (&totalHistory)[6], int16_t k) {
  EvaluationState& state = evaluationState;
  int partner = (k + 1) % 6;  // the total of five direction steps ago
  state.changeRing[state.changePos] = static_cast<int16_t>(totalHistory[k] - totalHistory[partner]);
  state.changePos = state.changePos + 1 > 4 ? 0 : static_cast<int16_t>(state.changePos + 1);
  ++state.changeCount;
  if (state.changeCount < kEmissionStart) return false;
  // changePos has moved on: it names the oldest change held.
  smoothChanges(state.changeRing, state.changePos);
  return true;
}

int32_t smoothChanges(const int16_t (&changeRing)[5], int16_t changePos) {
  // Element by element: a change was stored in the ring just now, and one
  // wide load of the whole ring would stall waiting for that store.
  int32_t sum = changeRing[0];
  sum += changeRing[1];
  sum += changeRing[2];
  sum += changeRing[3];
  sum += changeRing[4];
  writeIndicatorValue(sum, changeRing[changePos]);
  return indicatorTenThousandths(sum, changeRing[changePos]);
}
