// Report printing, menu choice 3: OUTPUT, line by line, field by field, to
// the printer stream.
#pragma once

#include <cstddef>

// Sends every line of OUTPUT to the printer, under the folder's shared lock,
// opening the printer for this print alone. Ends the process with status 1
// when OUTPUT cannot be opened or read (what was printed before stays
// printed) or the printer cannot be opened or written.
void printOutput();

constexpr size_t kPrinterLineLength = 30;  // a line feed and 29 characters

// The printer line for one chunk of the report as "%11s %7s %9s" splits it:
// a line feed, the first field right-aligned in 11 columns, a blank, the
// second in 7, a blank, the third in 9. `out` gets kPrinterLineLength bytes.
void formatPrinterLine(const char* line, char* out);
