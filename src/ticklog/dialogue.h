// The dialogue, menu choice 1: dates and ticks typed at the
// console become records at the end of TICK.PRN.
#pragma once

// Runs the dialogue until the user types E (or input ends). The folder's
// lock is taken for each record, not while the user types: `lockForRecord`
// (given by the frame that runs the dialogue) takes it when called with
// true, and releases it with false. Ends the process with status 1 when
// TICK.PRN cannot be opened, read (its end) or written.
void updateData(void (*lockForRecord)(bool locked));

// What the dialogue says of a date or a tick it refuses, on a line of its
// own after the typed one; zephalon add says the same on standard error.
constexpr const char kDateRefused[] = "Error in Date input.\n";
constexpr const char kTickRefused[] = "Error in Tick input.\n";
