// Report printing, menu choice 3.
#pragma once

void printOutput();
