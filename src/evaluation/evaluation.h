// The evaluation run, menu choice 2: TICK.PRN from its first line to its end
// into the report OUTPUT and the spreadsheet file SPRDSHT.FIL.
#pragma once

#include "evaluation/evaluation_state.h"
#include "platform/platform.h"

// Under the folder's exclusive lock: opens TICK.PRN, SPRDSHT.FIL (for
// appending) and OUTPUT.TMP, writes the header, evaluates the log with the
// program's evaluation state into both, syncs the series, puts OUTPUT.TMP
// in OUTPUT's place, and closes the files; then, with `noteLines` (zephalon
// evaluate; never at the menu, whose screen shows nothing of it), the
// readers' note on standard error where the check would name lines of the
// log (evaluation/log_check.h). Ends the process with status 1 when a file
// cannot be opened, read or written; OUTPUT and SPRDSHT.FIL are then left as
// they were before (and one that this run made is not left behind when a
// file cannot be opened).
void showEvaluation(bool noteLines);

// The pass over the tick log `log`: a record line for every record to
// `report`, and each indicator value to `report` and `sheet`, whose
// journal it starts before the first value. The ring of changes in `state`
// carries over to the next pass. It stops at a failed write; the caller
// asks each file whether it failed.
void evaluateTickLog(EvaluationState& state, TextFile& log, TextFile& report, TextFile& sheet);
