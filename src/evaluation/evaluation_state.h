// The values of the evaluation that live as long as the process. The
// program's own copy is kept by the evaluation command (evaluation.cc) and
// handed to each step that needs it.
#pragma once

#include <cstdint>

struct EvaluationState {
  // The ring of the last five changes, over every evaluation of this run of
  // the program; never reset.
  int16_t changeRing[5] = {};
  int16_t changePos = 0;
  int64_t changeCount = 0;  // wide, so no log, however long, stops the values

  // The trend, seeded afresh by every evaluation.
  int16_t trendValue = 0;
};
