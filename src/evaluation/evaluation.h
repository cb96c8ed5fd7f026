// The evaluation run, menu choice 2: TICK.PRN from its first line to its end
// into the report OUTPUT and the spreadsheet file SPRDSHT.FIL.
#pragma once

#include "evaluation/evaluation_state.h"
#include "platform/platform.h"

// Opens OUTPUT (emptied) and SPRDSHT.FIL (for appending), writes the header,
// evaluates the log with the program's evaluation state and closes both.
// Ends the process with status 1 when a file cannot be opened or written;
// SPRDSHT.FIL is then left as it was before.
void showEvaluation();

// The pass over the tick log: a record line for every record to `report`,
// and each indicator value to `report` and `sheet`. The ring of changes in
// `state` carries over to the next pass.
void evaluateTickLog(EvaluationState& state, TextFile& report, TextFile& sheet);
