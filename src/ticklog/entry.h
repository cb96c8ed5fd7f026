// The tick entry dialogue, menu choice 1: dates and ticks typed at the
// console become records at the end of TICK.PRN.
#pragma once

#include <cstdint>

// Runs the dialogue until the user types E (or input ends). Ends the
// process with status 1 when TICK.PRN cannot be opened or written.
void updateData();

// The date test: digits at positions 0, 1, 3, 4, 6 and 7, "/" at 2 and 5,
// and nothing after position 7 that would split the record on reading
// (white space or a control byte).
bool isValidDate(const char* dateLine);

// The tick test: the value of the typed text as tickValueOf reads it, when
// that is not 0 and its digits lie within -32768..32767.
bool readTickInput(const char* tickLine, int16_t& tickValue);
