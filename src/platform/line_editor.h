// The console's line editor: a line typed at a terminal, edited and echoed
// by the program itself, key by key, so that what shows on the screen is
// always what has been read. Portable: it works on decoded keys and writes
// its echo into a buffer for the console to send.
#pragma once

#include <cstddef>

#include "platform/console_keys.h"

// The most bytes a line may hold while it is edited; further characters are
// not taken. (Every line the program asks for is far shorter, and a longer
// one counts as too long all the same.)
constexpr size_t kEditorCapacity = 256;

// What the editor writes to the screen for one key: plain text, and the
// terminal's sequences for moving the cursor and erasing.
struct EditorOutput {
  char bytes[4 * kEditorCapacity];
  size_t length = 0;
};

struct LineEditor {
  char text[kEditorCapacity];
  size_t length = 0;     // bytes of text
  size_t cursor = 0;     // the byte the cursor stands before
  size_t start = 0;      // screen column where the text begins (the prompt's end)
  size_t columns = 80;   // width of the screen
  size_t shownAt = 0;    // where the cursor stands on the screen, in columns
                         // from the start of the prompt's row
};

enum class EditStatus {
  editing,     // the line goes on
  done,        // Enter: the line is whole, the cursor at the start of the next row
  endOfInput,  // Ctrl-D on an empty line, or the terminal gone with nothing typed
};

// Starts a line at screen column `start` of a screen `columns` wide.
void startLine(LineEditor& editor, size_t start, size_t columns);

// Applies one key to the line and appends its echo to `out`.
EditStatus editLine(LineEditor& editor, const Key& key, EditorOutput& out);

// Shows the line again from scratch on a fresh row, after the `prompt`,
// the cursor where it was (after the program was stopped and continued).
void redrawLine(LineEditor& editor, const char* prompt, size_t promptLength, EditorOutput& out);
