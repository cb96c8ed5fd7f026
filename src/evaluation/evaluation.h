// The evaluation run, menu choice 2: TICK.PRN from its first line to its end
// into the report OUTPUT and the spreadsheet file SPRDSHT.FIL.
#pragma once

// Opens OUTPUT (emptied) and SPRDSHT.FIL (for appending), writes the header,
// evaluates the log and closes both. Ends the process with status 1 when a
// file cannot be opened or written.
void showEvaluation();

// The pass over the tick log, through the streams that showEvaluation has
// opened.
void evaluateTickLog();
