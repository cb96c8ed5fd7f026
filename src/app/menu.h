// The main menu: the program's only loop.
#pragma once

// The exit status of the program's normal end: at choice 4, or when input
// ends at the menu.
constexpr int kMenuExitStatus = 52;

// Repairs what a run cut off may have left, then shows the menu and runs
// the chosen command until 4 is typed (or input ends). Returns the exit
// status, kMenuExitStatus; a command that fails ends the process itself.
int runMainMenu();
