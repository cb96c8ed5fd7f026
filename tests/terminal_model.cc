// The terminal model's checks: what a line should look like on a terminal,
// and how the screen differs from it.
#include "terminal_model.h"

std::string printable(const std::string& bytes) {
  std::string text;
  for (unsigned char byte : bytes) {
    if (byte >= 0x20 && byte < 0x7F) {
      text += static_cast<char>(byte);
      continue;
    }
    const char digits[] = "0123456789abcdef";
    text += "\\x";
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

namespace {

// What a terminal shows for the prompt and `shown`, written at the start of
// a fresh row of a screen tall enough: its rows, and the cursor after
// `shownBeforeCursor` (at the start of the next row when that fills its).
struct Picture {
  std::vector<std::string> rows;
  size_t rowsNeeded = 0;  // to the line's end, on the next row when it fills its
  size_t cursorRow = 0;
  size_t cursorColumn = 0;
};

Picture pictureOf(size_t columns, const std::string& prompt, const std::string& shown,
                  const std::string& shownBeforeCursor) {
  Picture picture;
  const size_t tallEnough = (prompt.size() + shown.size()) * 2 / columns + 3;
  Terminal whole(columns, tallEnough);
  whole.write(prompt + shown);
  for (size_t r = 0; r <= whole.row; ++r) picture.rows.push_back(whole.screenRow(r));
  picture.rowsNeeded = whole.row + (whole.pendingWrap ? 2 : 1);
  Terminal upToCursor(columns, tallEnough);
  upToCursor.write(prompt + shownBeforeCursor);
  picture.cursorRow = upToCursor.row + (upToCursor.pendingWrap ? 1 : 0);
  picture.cursorColumn = upToCursor.pendingWrap ? 0 : upToCursor.column;
  while (picture.rows.size() <= picture.cursorRow) picture.rows.push_back("");
  while (picture.rows.size() > 1 && picture.rows.back().empty() && picture.rows.size() > picture.cursorRow + 1) {
    picture.rows.pop_back();
  }
  return picture;
}

}  // namespace

std::string trimmed(const std::string& row) { return row.substr(0, row.find_last_not_of(' ') + 1); }

std::string shownAs(const std::string& text) {
  std::string shown;
  char32_t first = 0;
  if (decodeUtf8(reinterpret_cast<const unsigned char*>(text.data()), text.size(), first) > 0 &&
      characterColumns(first) == 0) {
    shown += ' ';
  }
  for (size_t i = 0; i < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte == '\t') {
      shown += ' ';
      ++i;
      continue;
    }
    if (byte < 0x20 || byte == 0x7F) {
      shown += '^';
      shown += static_cast<char>(byte ^ 0x40);
      ++i;
      continue;
    }
    char32_t codePoint = 0;
    const size_t length =
        decodeUtf8(reinterpret_cast<const unsigned char*>(text.data() + i), text.size() - i, codePoint);
    if (length == 0 || (codePoint >= 0x80 && codePoint < 0xA0)) {
      shown += '?';
      i += length == 0 ? 1 : length;
      continue;
    }
    shown += text.substr(i, length);
    i += length;
  }
  return shown;
}

std::string screenFault(const Session& session, const std::vector<std::string>* above) {
  const Terminal& terminal = session.terminal;
  const std::string text = session.line();
  Picture picture =
      pictureOf(terminal.columns, session.prompt, shownAs(text), shownAs(text.substr(0, session.editor.cursor)));
  if (session.status == EditStatus::done) {
    // Enter leaves the cursor at the start of the row after the line, as
    // the terminal's own line mode would.
    if (picture.cursorColumn != 0 || picture.cursorRow == 0) ++picture.cursorRow;
    picture.cursorColumn = 0;
    while (picture.rows.size() <= picture.cursorRow) picture.rows.push_back("");
    if (picture.rowsNeeded < picture.cursorRow + 1) picture.rowsNeeded = picture.cursorRow + 1;
  }
  // Where the picture's first row stands on the screen: the prompt's row,
  // or, for a line taller than the screen, a row above it. Of the rows that
  // read as the prompt's, the one the cursor's row puts it on (the line's
  // rows may read alike), else the lowest.
  long first = -1;
  const std::string promptStart = picture.rows[0];
  const long byCursor = static_cast<long>(terminal.cursorRow()) - static_cast<long>(picture.cursorRow);
  for (size_t r = 0; r < terminal.height; ++r) {
    if (!promptStart.empty() && terminal.screenRow(r) == promptStart) first = static_cast<long>(r);
  }
  if (first >= 0 && byCursor >= 0 && terminal.screenRow(static_cast<size_t>(byCursor)) == promptStart) first = byCursor;
  const bool tall = picture.rowsNeeded > terminal.height;
  if (tall || first < 0) first = static_cast<long>(terminal.cursorRow()) - static_cast<long>(picture.cursorRow);
  if (above != nullptr && !tall) {
    const long promptRow = static_cast<long>(terminal.top) + first;
    if (promptRow < static_cast<long>(above->size())) return "the rows above the prompt are gone";
    for (size_t r = 0; r < above->size(); ++r) {
      const std::string got = terminal.rowText(static_cast<size_t>(promptRow) - above->size() + r);
      if (got != (*above)[r]) return "above the prompt: '" + printable(got) + "', not '" + printable((*above)[r]) + "'";
    }
  }
  if (static_cast<long>(terminal.cursorRow()) - first != static_cast<long>(picture.cursorRow)) {
    return "cursor on screen row " + std::to_string(terminal.cursorRow()) + ", the line's row " +
           std::to_string(picture.cursorRow) + " is on screen row " +
           std::to_string(first + static_cast<long>(picture.cursorRow));
  }
  if (terminal.cursorColumn() != picture.cursorColumn) {
    return "cursor in column " + std::to_string(terminal.cursorColumn()) + ", not " +
           std::to_string(picture.cursorColumn);
  }
  for (size_t r = 0; r < terminal.height; ++r) {
    const long inPicture = static_cast<long>(r) - first;
    const std::string want = inPicture >= 0 && inPicture < static_cast<long>(picture.rows.size())
                                 ? picture.rows[static_cast<size_t>(inPicture)]
                                 : "";
    if (inPicture < 0) continue;  // above the prompt: not the editor's
    // The rows of a tall line leave the screen's last row empty.
    if (tall && r + 1 == terminal.height && terminal.screenRow(r).empty()) continue;
    if (terminal.screenRow(r) != want) {
      return "screen row " + std::to_string(r) + " is '" + printable(terminal.screenRow(r)) + "', not '" +
             printable(want) + "'";
    }
  }
  return "";
}
