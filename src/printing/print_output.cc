#include "printing/print_output.h"

void printOutput() {}
