#include "evaluation/evaluation.h"

void showEvaluation() {}
