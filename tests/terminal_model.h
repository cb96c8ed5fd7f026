// A terminal as the line editor meets it, and the editor at work on one:
// bytes typed go through the key decoder into the editor, and its echo onto
// the terminal, whose screen can then be held against the line. For the
// line editor's tests and its fuzz target.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "terminal/key_decoder.h"
#include "terminal/line_editor.h"
#include "text/char_width.h"
#include "text/cursor_sequences.h"
#include "text/utf8.h"

// Bytes with every control byte and byte beyond ASCII as \xHH, for messages.
std::string printable(const std::string& bytes);

// A terminal as the editor meets it: a grid of cells with the rows scrolled
// off its top kept above it, a cursor, the line feed as CR LF (as the
// terminal's output processing makes it), the right margin's pending wrap,
// characters of two columns (wrapped whole to the next row when they do not
// fit) and of none (joined to the cell before), and the sequences the editor
// sends: cursor up, down and right, stopped at the screen's edges, and
// erase to the end of the screen. A new width rewraps the rows as tmux does
// (the cursor stays on its character and on its screen row), or only cuts
// or pads them.
struct Terminal {
  struct Cell {
    std::string text = " ";
    bool secondHalf = false;  // the right half of a character of two columns
  };
  struct Row {
    std::vector<Cell> cells;
    size_t used = 0;       // cells written since the row was last erased
    bool wrapped = false;  // the row goes on in the next, by the terminal's wrap
  };
  size_t columns;
  size_t height;
  std::vector<Row> rows;  // those scrolled away, then the screen's
  size_t top = 0;         // the screen's first row
  size_t row = 0;         // the cursor, in `rows`
  size_t column = 0;
  bool pendingWrap = false;
  std::string fault;  // the first thing sent that the editor must never send

  Terminal(size_t width, size_t screenRows) : columns(width), height(screenRows) {
    for (size_t i = 0; i < height; ++i) rows.push_back(blankRow());
  }

  Row blankRow() const {
    Row blank;
    blank.cells.resize(columns);
    return blank;
  }

  void lineFeed() {
    if (row == top + height - 1) {
      rows.push_back(blankRow());
      ++top;
    }
    ++row;
  }

  void wrap() {
    rows[row].wrapped = true;
    column = 0;
    pendingWrap = false;
    lineFeed();
  }

  void putCharacter(const std::string& bytes, int width) {
    if (width == 0) {
      // Joins the cell before the cursor.
      size_t at = pendingWrap ? column : column - (column > 0 ? 1 : 0);
      while (at > 0 && rows[row].cells[at].secondHalf) --at;
      rows[row].cells[at].text += bytes;
      return;
    }
    if (pendingWrap) wrap();
    if (width == 2 && column + 2 > columns) wrap();
    Row& line = rows[row];
    line.cells[column].text = bytes;
    line.cells[column].secondHalf = false;
    if (width == 2) line.cells[column + 1] = {"", true};
    line.used = std::max(line.used, column + static_cast<size_t>(width));
    column += static_cast<size_t>(width);
    if (column >= columns) {
      column = columns - 1;
      pendingWrap = true;
    }
  }

  void eraseToEnd() {
    Row& line = rows[row];
    for (size_t c = column; c < columns; ++c) line.cells[c] = Cell{};
    line.used = std::min(line.used, column);
    for (size_t r = row + 1; r < rows.size(); ++r) rows[r] = blankRow();
  }

  void clear() {
    for (size_t r = top; r < rows.size(); ++r) rows[r] = blankRow();
    row = top;
    column = 0;
    pendingWrap = false;
  }

  // Carries out the editor's output, read back step by step as a console
  // that takes no sequences reads it (cursor_sequences.h).
  void write(const std::string& bytes) {
    size_t at = 0;
    ScreenStep step;
    while (readScreenStep(bytes.data(), bytes.size(), at, step)) {
      const std::string stepBytes = bytes.substr(step.start, step.length);
      switch (step.action) {
        case ScreenAction::carriageReturn:
          column = 0;
          pendingWrap = false;
          break;
        case ScreenAction::lineFeed:
          column = 0;
          pendingWrap = false;
          lineFeed();
          break;
        case ScreenAction::up:
          pendingWrap = false;
          row = row >= top + step.count ? row - step.count : top;
          break;
        case ScreenAction::down:
          pendingWrap = false;
          row = std::min(row + step.count, top + height - 1);
          break;
        case ScreenAction::right:
          pendingWrap = false;
          column = std::min(column + step.count, columns - 1);
          break;
        case ScreenAction::eraseToEnd:
          pendingWrap = false;
          eraseToEnd();
          break;
        case ScreenAction::other: noteFault("a sequence the editor does not send: " + printable(stepBytes)); break;
        case ScreenAction::text: putText(stepBytes); break;
      }
    }
  }

  void noteFault(const std::string& what) {
    if (fault.empty()) fault = what;
  }

  void putText(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
      if (static_cast<unsigned char>(text[i]) < 0x20) return noteFault("a control byte sent to the screen");
      char32_t codePoint = 0;
      const size_t length =
          decodeUtf8(reinterpret_cast<const unsigned char*>(text.data() + i), text.size() - i, codePoint);
      if (length == 0) return noteFault("a byte that is no character sent to the screen");
      putCharacter(text.substr(i, length), characterColumns(codePoint));
      i += length;
    }
  }

  // The terminal's width changes to `width`; the rows are rewrapped as one
  // logical line each where the terminal wrapped them, or only cut.
  void resize(size_t width, size_t screenRows, bool rewrap) {
    const size_t screenRow = row - top;
    if (!rewrap) {
      for (Row& line : rows) {
        line.cells.resize(width);
        line.used = std::min(line.used, width);
      }
      columns = width;
      column = std::min(column, width - 1);
    } else {
      // The logical lines, and where the cursor is in its own.
      std::vector<std::vector<Cell>> lines;
      size_t cursorLine = 0;
      size_t cursorOffset = 0;
      std::vector<Cell> current;
      for (size_t r = 0; r < rows.size(); ++r) {
        if (r == row) {
          cursorLine = lines.size();
          cursorOffset = current.size() + column + (pendingWrap ? 1 : 0);
        }
        current.insert(current.end(), rows[r].cells.begin(), rows[r].cells.begin() + rows[r].used);
        if (!rows[r].wrapped) {
          lines.push_back(current);
          current.clear();
        }
      }
      if (!current.empty()) lines.push_back(current);
      columns = width;
      rows.clear();
      size_t newRow = 0;
      size_t newColumn = 0;
      for (size_t l = 0; l < lines.size(); ++l) {
        rows.push_back(blankRow());
        size_t c = 0;
        for (size_t at = 0; at <= lines[l].size(); ++at) {
          if (l == cursorLine && at == cursorOffset) {
            newRow = rows.size() - 1;
            newColumn = c;
            if (c >= columns) {
              rows.back().wrapped = true;
              rows.push_back(blankRow());
              newRow = rows.size() - 1;
              newColumn = 0;
            }
          }
          if (at == lines[l].size()) break;
          const Cell& cell = lines[l][at];
          const size_t width2 = at + 1 < lines[l].size() && lines[l][at + 1].secondHalf ? 2 : 1;
          if (cell.secondHalf) continue;
          if (c + width2 > columns) {
            rows.back().wrapped = true;
            rows.push_back(blankRow());
            c = 0;
          }
          rows.back().cells[c] = cell;
          if (width2 == 2) rows.back().cells[c + 1] = lines[l][at + 1];
          c += width2;
          rows.back().used = c;
        }
      }
      row = newRow;
      column = newColumn;
    }
    pendingWrap = false;
    height = screenRows;
    // The cursor keeps its screen row where it can.
    top = row >= screenRow ? row - screenRow : 0;
    if (row >= top + height) top = row - height + 1;
    while (rows.size() < top + height) rows.push_back(blankRow());
  }

  // A row of the screen, or (`rowText`) of all the rows, those scrolled
  // away included.
  std::string screenRow(size_t r) const { return rowText(top + r); }
  std::string rowText(size_t r) const {
    std::string text;
    for (const Cell& cell : rows[r].cells) text += cell.text;
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  size_t cursorRow() const { return row - top; }
  size_t cursorColumn() const { return pendingWrap ? column + 1 : column; }
};

// A row without its trailing blanks.
std::string trimmed(const std::string& row);

// The line as the editor's contract shows it: a Tab as a blank, another
// control byte in caret notation, a byte of no character or a C1 control
// as "?", a combining mark that begins the line on a blank.
std::string shownAs(const std::string& text);

// An editor at work on a terminal: keys typed go through the decoder into
// the editor, and its echo onto the terminal.
struct Session {
  std::string prompt;
  Terminal terminal;
  LineEditor editor;
  KeyDecoder decoder;
  EditStatus status = EditStatus::editing;
  std::string echo;
  std::function<void(const Key&)> afterKey;  // called after each key the editor takes

  // `above` is written before the prompt, which starts a row.
  Session(const std::string& promptText, size_t columns, size_t rows, const std::string& above = "")
      : prompt(promptText), terminal(columns, rows) {
    terminal.write(above);
    terminal.write(prompt);
    EditorOutput out;
    startLine(editor, prompt.data(), prompt.size(), columns, rows, out);
    send(out);
  }

  void send(const EditorOutput& out) {
    const std::string bytes(out.bytes, out.writer.length);
    echo += bytes;
    terminal.write(bytes);
  }

  void apply(const Key& key) {
    EditorOutput out;
    status = editLine(editor, key, out);
    send(out);
    if (afterKey) afterKey(key);
  }

  // Types one byte: every key it completes goes to the editor, and then to
  // `afterKey`, when there is one. Returns false once the line has ended.
  bool typeByte(unsigned char byte) {
    feedKeyByte(decoder, byte);
    Key key;
    while (status == EditStatus::editing && takeKey(decoder, key, false)) apply(key);
    return status == EditStatus::editing;
  }

  // Types `bytes`; returns false once the line has ended.
  bool type(const std::string& bytes) {
    for (unsigned char byte : bytes) {
      if (!typeByte(byte)) return false;
    }
    return true;
  }

  void pause() {
    Key key;
    if (takeKey(decoder, key, true)) apply(key);
  }

  void resize(size_t columns, size_t rows, bool rewrap) {
    terminal.resize(columns, rows, rewrap);
    EditorOutput out;
    resizeLine(editor, columns, rows, out);
    send(out);
  }

  std::string line() const { return std::string(editor.text, editor.length); }
};

// The first way in which the screen is not true to the line, or "" when it
// is: from the row where the prompt was last drawn, the rows show the
// prompt and the line as the terminal itself would lay them out, with
// nothing below them, and the cursor stands before the editor's cursor (or,
// once Enter has ended the line, at the start of the row after it). A
// line taller than the screen shows a run of those rows holding the
// cursor. `above`, when given, is what the rows above a line that fits must
// show, on the screen or scrolled off it: nothing of it lost, no old copy
// of the line left.
std::string screenFault(const Session& session, const std::vector<std::string>* above = nullptr);
