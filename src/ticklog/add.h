// zephalon add DATE TICK: one record added to TICK.PRN, as the dialogue
// adds it for the same two lines typed, for scripts and scheduled jobs.
#pragma once

// Judges DATE and TICK by the dialogue's rules; a refused one is the
// dialogue's message on standard error ("Error in Date input.", "Error in
// Tick input.") and status 1, nothing written. Else appends the record as
// the dialogue does (log_append.h); behind an end mark that hides the rest
// of the log it adds nothing, says "TICK.PRN:LINE: an end mark (1Ah) hides
// the rest of the file from the evaluation; see zephalon check" on standard
// error and returns 1. Returns the exit status, 0 or 1; ends the process
// when TICK.PRN cannot be opened, read or written (terminal/failure.h).
int runAdd(const char* date, const char* tick);
