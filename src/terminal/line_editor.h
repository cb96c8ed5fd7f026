// The console's line editor: a line typed at a terminal, edited and echoed
// by the program itself, key by key, so that what shows on the screen is
// always what has been read. Portable: it works on decoded keys and writes
// its echo into a buffer for the console to send.
//
// What is typed is what is kept: every printable character (UTF-8 too) and
// every control byte that is no editing key goes into the line as it was
// typed, so the line handed on holds exactly the bytes a pipe would give
// for the same typing. On the screen a Tab shows as one blank, another
// control byte in caret notation (Ctrl-K as ^K), and a byte that is no part
// of a well-formed UTF-8 character, or a C1 control character, as "?". The
// editing keys are Backspace, Delete, Left, Right, Home and End (Ctrl-A,
// Ctrl-E), Ctrl-U (erase the line), Ctrl-W (erase the word before the
// cursor), Ctrl-D (the end of input on an empty line, else Delete) and
// Enter; Ctrl-L is the console's (it clears the screen and calls
// repaintLine). Keys without a character (function keys, unknown escape
// sequences, Esc) change nothing.
//
// The screen: each character takes the columns a terminal gives it
// (char_width.h): two for a wide one, none for a combining mark, which
// stays with the character before it (the cursor moves over both, and
// Backspace and Delete erase both). A character that does not fit in what
// is left of its row starts the next one, as terminals do. Every row break
// is the terminal's own wrap, so a terminal that rewraps its lines when its
// width changes rewraps the prompt and the line as one. A line that needs
// more rows than the screen has shows the rows around the cursor, the rest
// scrolled away; the rows shown and the cursor are right after every key.
#pragma once

#include <cstddef>

#include "terminal/console_keys.h"
#include "text/text_writer.h"

// The most bytes a line may hold while it is edited; further characters are
// not taken. (Every line the program asks for is far shorter, and a longer
// one counts as too long all the same.)
constexpr size_t kEditorCapacity = 256;

// What the editor writes to the screen for one key: plain text, CR, LF,
// and the sequences of cursor_sequences.h for moving the cursor (up, down,
// right) and erasing (to the end of the screen); no other sequence.
// It is held by a writer without a sink: what would not fit is left off.
struct EditorOutput {
  EditorOutput() = default;
  EditorOutput(const EditorOutput&) = delete;  // the writer points into this one's bytes
  char bytes[8 * kEditorCapacity + 1];
  TextWriter writer = writerOver(bytes);
};

// A cell of the screen, counted from the first column of the row where the
// prompt begins.
struct ScreenPlace {
  size_t row = 0;
  size_t column = 0;
};

struct LineEditor {
  char text[kEditorCapacity];
  size_t length = 0;        // bytes of text
  size_t cursor = 0;        // the byte the cursor stands before
  const char* prompt = "";  // what the cursor's row held before the line
  size_t promptLength = 0;
  size_t columns = 80;  // size of the screen
  size_t rows = 24;
  ScreenPlace shown;  // where the terminal's cursor stands
  size_t lowest = 0;  // the lowest row the terminal's cursor has been on
  size_t hidden = 0;  // rows scrolled off the top of the screen
};

enum class EditStatus {
  editing,     // the line goes on
  done,        // Enter: the line is whole, the cursor at the start of the next row
  endOfInput,  // Ctrl-D on an empty line, or the terminal gone with nothing typed
};

// Starts an empty line after `prompt`, which the terminal's cursor row
// shows from its first column on, on a screen `columns` wide and `rows`
// high. The prompt is not copied: it must stay while the line is edited.
void startLine(LineEditor& editor, const char* prompt, size_t promptLength, size_t columns, size_t rows,
               EditorOutput& out);

// Applies one key to the line and appends its echo to `out`.
EditStatus editLine(LineEditor& editor, const Key& key, EditorOutput& out);

// Whether the terminal's cursor stands at the start of a row with nothing
// of the line after it.
bool cursorAtRowStart(const LineEditor& editor);

// Shows the prompt and the line again, the cursor where it was: on a fresh
// row below the terminal's cursor (after the program was stopped and
// continued), or from the top-left corner of a screen just cleared (Ctrl-L).
void redrawLine(LineEditor& editor, EditorOutput& out);
void repaintLine(LineEditor& editor, EditorOutput& out);

// The screen is now `columns` wide and `rows` high: shows the prompt and the
// line again where they stand. The terminal is taken to have rewrapped them
// at the new width and kept its cursor on the same character, as tmux, VTE,
// kitty and Windows Terminal do; on one that does not, the prompt and the
// line are still drawn whole and right, from the row of the prompt's start
// as the new width puts it.
void resizeLine(LineEditor& editor, size_t columns, size_t rows, EditorOutput& out);
