// zephalon chart: TICK.PRN drawn into CHART.SVG. The upper panel shows each
// record's tick as a bar from zero and the trend as a line; the lower one
// the oscillator on its fixed scale of -5 to +5, where it has a value; the
// axis below them is the records' order, labelled with dates from the log.
// The log is evaluated with the evaluation's own steps, from a fresh ring.
#pragma once

constexpr const char* kChartName = "CHART.SVG";

// Draws the chart, under the folder's exclusive lock, through the temporary
// file CHART.TMP. Returns the exit status, 0; ends the process when
// TICK.PRN cannot be opened or read (status 2) or the chart cannot be
// written (status 1), with the messages of terminal/failure.h, leaving any
// earlier chart as it was and no temporary file behind.
int runChart();
