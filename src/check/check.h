// zephalon check: the lines of TICK.PRN to look at, by the check's rules
// (evaluation/log_check.h), each as "TICK.PRN:LINE: message", as editors
// and compilers name a line; then a summary "N records, K lines to look
// at". It changes no file.
#pragma once

// Checks TICK.PRN under the folder's shared lock, writing the messages to
// standard output. Returns the exit status: 0 when there is nothing to look
// at, 1 when there is. Ends the process with status 2 when the log cannot
// be opened or read, or standard output cannot be written
// (terminal/failure.h).
int runCheck();
