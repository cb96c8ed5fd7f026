// zephalon check: the lines of TICK.PRN to look at. Each line that the
// evaluation would not read as one plain record, or whose record looks
// mistyped (a date off the calendar, a day named above, a date earlier than
// the one before, a tick the dialogue would not take), gets one line
// "TICK.PRN:LINE: message" (LINE counts the file's lines from 1, as an
// editor does), its points joined by "; ", the cause of a slip first; the
// tenth record's line also gets a seed of the trend that wraps. Then a
// summary "N records, K lines to look at". It uses the rules the program
// itself reads, writes and evaluates the log by, and changes no file.
#pragma once

// Checks TICK.PRN under the folder's shared lock, writing the messages to
// standard output. Returns the exit status: 0 when there is nothing to look
// at, 1 when there is. Ends the process with status 2 when the log cannot
// be opened or read, or standard output cannot be written
// (terminal/failure.h).
int runCheck();
