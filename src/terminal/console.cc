// The console over the system calls of platform/system.h.
#include "terminal/console.h"

#include <cerrno>
#include <cstring>

#include "platform/platform.h"
#include "platform/system.h"
#include "terminal/key_reader.h"
#include "terminal/line_editor.h"

namespace {

// A failed call whose system gave no reason still counts as failed.
int failureReason() { return sys::lastError() != 0 ? sys::lastError() : EIO; }

ConsoleFailure consoleFailed = nullptr;

// Standard output that could not be written, or standard input that could
// not be read, at `step`.
[[noreturn]] void failConsoleAt(FileStep step) {
  if (consoleFailed != nullptr) consoleFailed(FileFailure{step, failureReason()});
  endProcess(1);
}

// At the menu a failed write to the console ends the program: the console
// is what failed, so nothing is said.
void sentOrEnd(bool sent) {
  if (!sent) endProcess(1);
}

// ------------------------------------------------- input that is no terminal

// Every byte of standard input passes through this one buffer, so key reads
// and line reads never lose or reorder bytes.
unsigned char inputBuffer[4096];
size_t inputStart = 0;
size_t inputEnd = 0;

// The next input byte, or -1 at the end of input. A terminal's line is read
// a byte at a time, so that nothing typed after it is taken from the
// terminal before the key read that follows.
int nextInputByte() {
  if (inputStart == inputEnd) {
    const int64_t got = sys::inputIsTerminal() ? readTerminalLineBytes(inputBuffer, 1)
                                               : sys::readInput(inputBuffer, sizeof inputBuffer);
    if (got < 0) failConsoleAt(FileStep::reading);
    if (got == 0) return -1;
    inputStart = 0;
    inputEnd = static_cast<size_t>(got);
  }
  return inputBuffer[inputStart++];
}

int peekInputByte() {
  int byte = nextInputByte();
  if (byte >= 0) --inputStart;
  return byte;
}

}  // namespace

size_t consoleReadBytes(unsigned char* into, size_t size) {
  if (inputStart < inputEnd) {
    const size_t held = inputEnd - inputStart < size ? inputEnd - inputStart : size;
    std::memcpy(into, inputBuffer + inputStart, held);
    inputStart += held;
    return held;
  }
  const int64_t got = sys::readInput(into, size);
  if (got < 0) failConsoleAt(FileStep::reading);
  return static_cast<size_t>(got);
}

namespace {

LineStatus readPlainLine(char* line, size_t capacity, size_t& length) {
  size_t stored = 0;
  bool tooLong = false;
  bool gotAny = false;
  for (;;) {
    int byte = nextInputByte();
    if (byte < 0) break;
    gotAny = true;
    if (byte == '\n') break;
    // A CR right before the LF belongs to the line end. The line is not over
    // before its LF, so looking one byte ahead never waits for more than
    // the line itself.
    if (byte == '\r' && peekInputByte() == '\n') continue;
    if (stored + 1 < capacity) {
      line[stored++] = static_cast<char>(byte);
    } else {
      tooLong = true;
    }
  }
  if (capacity > 0) line[stored] = '\0';
  length = stored;
  if (!gotAny) return LineStatus::endOfInput;
  return tooLong ? LineStatus::tooLong : LineStatus::complete;
}

// ------------------------------------------------------------ the screen

// What the screen shows since it was last cleared, so that it can be put
// back when the program is continued after a stop; and the text of the
// cursor's row, the prompt a line read follows.
char screenText[4096];
size_t screenLength = 0;
bool screenLost = false;  // more than screenText holds
char rowText[256];
size_t rowLength = 0;

void noteOnScreen(const char* data, size_t length, bool inRow) {
  if (!sys::outputIsTerminal()) return;
  const size_t room = sizeof screenText - screenLength;
  if (length > room) screenLost = true;
  const size_t kept = length > room ? 0 : length;
  for (size_t i = 0; i < kept; ++i) screenText[screenLength + i] = data[i];
  screenLength += kept;
  if (!inRow) return;
  for (size_t i = 0; i < length; ++i) {
    if (data[i] == '\n') {
      rowLength = 0;
    } else if (rowLength < sizeof rowText) {
      rowText[rowLength++] = data[i];
    }
  }
}

void putScreenBack() {
  if (!sys::outputIsTerminal()) return;
  sys::clearScreen();
  const bool atStart = screenLost || screenLength == 0 || screenText[screenLength - 1] == '\n';
  if (screenLost) {
    sys::setCursorAtRowStart(atStart);
  } else {
    sentOrEnd(sys::writeOutput(screenText, screenLength, atStart ? sys::RowAfter::atStart : sys::RowAfter::inside));
  }
}

// Clears the screen for Ctrl-L in a line read: what it shows from then on
// begins with the row of the line's prompt.
void clearForLine() {
  sys::clearScreen();
  screenLength = 0;
  screenLost = false;
  noteOnScreen(rowText, rowLength, false);
}

// ----------------------------------------------------------- line editor

LineEditor editor;
EditorOutput editorOutput;

void sendEditorOutput() {
  const sys::RowAfter after = cursorAtRowStart(editor) ? sys::RowAfter::atStart : sys::RowAfter::inside;
  sentOrEnd(sys::writeEcho(editorOutput.bytes, editorOutput.writer.length, after));
  noteOnScreen(editorOutput.bytes, editorOutput.writer.length, false);
  editorOutput.writer.length = 0;
}

LineStatus editTerminalLine(char* line, size_t capacity, size_t& length) {
  startLine(editor, rowText, rowLength, sys::terminalColumns(), sys::terminalRows(), editorOutput);
  sendEditorOutput();
  for (;;) {
    Key key = readTerminalKey();
    switch (key.kind) {
      case KeyKind::continued:
        if (sys::outputIsTerminal()) redrawLine(editor, editorOutput);
        break;
      case KeyKind::redraw:
        if (sys::outputIsTerminal()) {
          clearForLine();
          repaintLine(editor, editorOutput);
        }
        break;
      case KeyKind::resized: resizeLine(editor, sys::terminalColumns(), sys::terminalRows(), editorOutput); break;
      default: break;
    }
    // Every key goes to the editor, which has nothing to do for those above.
    const EditStatus status = editLine(editor, key, editorOutput);
    sendEditorOutput();
    if (status == EditStatus::editing) continue;
    if (status == EditStatus::endOfInput) {
      if (capacity > 0) line[0] = '\0';
      length = 0;
      return LineStatus::endOfInput;
    }
    rowLength = 0;  // the cursor is at the start of the next row
    sys::setCursorAtRowStart(true);
    const size_t room = capacity > 0 ? capacity - 1 : 0;
    length = editor.length < room ? editor.length : room;
    std::memcpy(line, editor.text, length);
    if (capacity > 0) line[length] = '\0';
    return editor.length > room ? LineStatus::tooLong : LineStatus::complete;
  }
}

}  // namespace

void setConsoleFailure(ConsoleFailure failed) { consoleFailed = failed; }

void clearScreen() {
  if (!sys::outputIsTerminal()) return;
  sys::clearScreen();
  screenLength = 0;
  screenLost = false;
  rowLength = 0;
  sys::setCursorAtRowStart(true);
}

void consoleWrite(const char* data, size_t length) {
  const sys::RowAfter after = length == 0                ? sys::RowAfter::unchanged
                              : data[length - 1] == '\n' ? sys::RowAfter::atStart
                                                         : sys::RowAfter::inside;
  if (!sys::writeOutput(data, length, after)) failConsoleAt(FileStep::writing);
  noteOnScreen(data, length, true);
}

void consoleWrite(const char* text) { consoleWrite(text, std::strlen(text)); }

int outputWrite(const char* data, size_t length) { return sys::writeOutput(data, length) ? 0 : failureReason(); }

int statusLineWrite(const char* text) {
  const size_t length = std::strlen(text);
  const sys::RowAfter after = length > 0 && text[length - 1] == '\n' ? sys::RowAfter::atStart : sys::RowAfter::inside;
  if (!sys::writeOutputWithoutSigpipe(text, length, after)) return failureReason();
  noteOnScreen(text, length, true);
  return 0;
}

void errorWrite(const char* text) { sys::writeError(text, std::strlen(text)); }

int consoleReadKey() {
  if (!sys::inputIsTerminal()) return nextInputByte();
  for (;;) {
    Key key = readTerminalKey();
    switch (key.kind) {
      case KeyKind::continued: putScreenBack(); continue;
      case KeyKind::resized: continue;
      case KeyKind::inputEnded: return kEndOfInput;
      case KeyKind::character: {
        // The echo, at the cursor, as the key is read.
        const char* bytes = reinterpret_cast<const char*>(key.bytes);
        sentOrEnd(sys::writeEcho(bytes, key.length, sys::RowAfter::inside));
        noteOnScreen(bytes, key.length, true);
        return key.code;
      }
      default: return key.code;  // nothing shows for a key without a character
    }
  }
}

LineStatus consoleReadLine(char* line, size_t capacity, size_t& length) {
  if (!sys::inputIsTerminal()) return readPlainLine(line, capacity, length);
  if (!sys::terminalMovesCursor()) {
    // The terminal's own line editing and echo: Enter leaves the cursor at
    // the start of the next row.
    LineStatus status = readPlainLine(line, capacity, length);
    rowLength = 0;
    sys::setCursorAtRowStart(status != LineStatus::endOfInput);
    return status;
  }
  return editTerminalLine(line, capacity, length);
}
