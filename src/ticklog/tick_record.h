// The tick log TICK.PRN: one record per line, a date text and a tick value,
// written as "%8s   %d\n" and read back by the rules of "%11s %7s". These
// are the reading rules; the evaluation reads the log through a faster copy
// of them, ticklog/tick_fields.h, which must split every chunk alike.
//
// A chunk is what one read of the log takes, and each chunk is one record:
// a line up to and including its line feed, or, of a line of 83 characters
// or more, 83 characters at a time (the line feed comes with the last chunk,
// which may hold nothing else).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "text/word_scan.h"

// The log's name, kTickLogName, is platform.h's: a journal may name it.

constexpr size_t kTickLineSize = 84;  // 83 characters and the zero
constexpr size_t kDateTextSize = 12;  // 11 characters and the zero
constexpr size_t kTickTextSize = 8;   // 7 characters and the zero

// Leading white space, an optional sign, the decimal digits up to the first
// other character (none gives 0); the result cut to its low 16 bits.
int16_t tickValueOf(const char* text);

// Splits one line into the date text (at most 11 characters) and the tick
// text (at most 7); a field the line does not supply leaves its destination
// untouched. Returns the number of fields found, 0 to 2.
int parseTickRecord(const char* line, char* dateText, char* tickText);

// Reads the next chunk of the log into `line` (kTickLineSize bytes): up to
// and including the next "\n", at most 83 characters. False at the end of
// the data or after a read error. `length`, when given, gets the characters
// stored.
bool readTickLine(TextFile& log, char* line, size_t* length = nullptr);

// Adds one record: the date text (blank-padded in front to 8 characters,
// never cut), three blanks, the value in signed decimal, a line end.
void writeTickRecord(TextFile& log, const char* dateText, int16_t tickValue);

// The bytes writeTickRecord puts on the disk for that record, CR LF included.
int64_t tickRecordLength(const char* dateText, int16_t tickValue);
