// The main menu: the program's only loop.
#pragma once

// The code delivered by one key read, 0 to 255. Only 49 to 52 (the digits
// 1 to 4) mean anything.
using MenuChoice = int;

// Clears the screen, writes the menu and returns the key typed.
MenuChoice showMenu();

// Shows the menu and runs the chosen command until 4 is typed (or input
// ends); returns 52, the program's exit status.
MenuChoice runMainMenu();
