/*
 * Writes the report's column titles; record lines bring their own leading line end.
 */
#include "evaluation/report.h"

void writeReportHeader(TextFile& report) { writeText(report, "   Date        Tick   Indicator\n"); }
