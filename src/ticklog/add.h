// zephalon add DATE TICK: one record added to TICK.PRN, as the dialogue
// adds it for the same two lines typed, for scripts and scheduled jobs; but
// a day goes in once, where the dialogue takes any date it is given.
#pragma once

// Judges DATE and TICK by the dialogue's rules; a refused one is the
// dialogue's message on standard error ("Error in Date input.", "Error in
// Tick input.") and status 1, nothing written. A day the log holds, matched
// as the import matches a row (log_calendar.h), adds nothing: with the same
// tick "zephalon: DATE is line L of TICK.PRN with TICK already: nothing
// added" on standard error and status 0; with another, or none, the record
// is refused with the line, both ticks and how to change it, status 1.
// Else appends the record as the dialogue does (log_append.h), with a note
// on standard error where its date is earlier than that of the dated record
// before it ("zephalon: note: DATE is earlier than line L's DATE (added; see
// zephalon check)"); behind an end-of-file mark that hides the rest of the
// log it adds nothing, says "TICK.PRN:LINE: an end-of-file mark (1Ah) hides
// the rest of the file from the evaluation; see zephalon check" on standard
// error and returns 1. Returns the exit status, 0 or 1; ends the process when
// TICK.PRN cannot be opened, read or written (terminal/failure.h).
int runAdd(const char* date, const char* tick);
