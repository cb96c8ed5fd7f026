// zephalon chart: TICK.PRN drawn into CHART.SVG. The upper panel shows each
// record's tick as a bar from zero and the trend as a line; the lower one
// the indicator on its fixed scale of -5 to +5, where it has a value; the
// axis below them is the records' order, labelled with dates from the log.
// A date that reads as a day of the log's calendar shows as mm/dd/yyyy
// there, in the title and in the readout alike; any other as typed.
// Both value axes go in round steps with light gridlines, and the title area
// reads out the last record. The log is evaluated with the evaluation's own
// steps, from a fresh ring.
#pragma once

#include <cstdint>

constexpr const char* kChartName = "CHART.SVG";

struct ChartOptions {
  int64_t last = 0;  // draw only the last records, this many (evaluation/shown_records.h); 0: all of them
};

// Draws the chart, under the folder's exclusive lock, through the temporary
// file CHART.TMP. Returns the exit status, 0; ends the process when
// TICK.PRN cannot be opened or read (status 2) or the chart cannot be
// written (status 1), with the messages of terminal/failure.h, leaving any
// earlier chart as it was and no temporary file behind.
int runChart(const ChartOptions& options);
