// The values that live as long as the process.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct EvaluationState {
  // The ring of the last five changes, over every evaluation of this run of
  // the program; never reset.
  int16_t changeRing[5] = {};
  int16_t changePos = 0;
  int64_t changeCount = 0;  // wide, so no log, however long, stops the values

  // Seed and trend, re-seeded by every evaluation before use.
  int16_t seedValue = 0;
  int16_t trendValue = 0;
  int16_t previousTrend = 0;

  // The report and spreadsheet files while an evaluation runs.
  TextFile* reportStream = nullptr;
  TextFile* sheetStream = nullptr;
  // The spreadsheet file did not end in a line end when it was opened: the
  // first value of this evaluation starts a new line.
  bool sheetLineEndOwed = false;
};

extern EvaluationState evaluationState;
