// The evaluation run, menu choice 2.
#pragma once

void showEvaluation();
