// Records added at the end of TICK.PRN, as the dialogue, `add` and `import`
// add them: the log opened by its name for each addition (so that a log an
// editor saved meanwhile is the one added to), its end made ready, then the
// records as one addition under the journal, synced; whatever fails, before
// or after their write, takes them off again.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "text/text_writer.h"

// Whether a byte behind the log's first end mark (1Ah) is one a reader
// would miss: anything but end marks, line ends, blanks and tabs, which is
// all an old editor leaves there.
constexpr bool hidesData(unsigned char byte) {
  return byte != 0x1A && byte != '\r' && byte != '\n' && byte != ' ' && byte != '\t';
}

// "NAME:LINE: an end mark (1Ah) hides the rest of the file", for the end
// mark on line `line` of the file `name`.
void putHiddenEndMark(TextWriter& out, const char* name, int64_t line);
// The log's: "TICK.PRN:LINE: an end mark (1Ah) hides the rest of the file
// from the evaluation; see zephalon check".
void putHiddenByEndMark(TextWriter& out, int64_t line);
// The same as a subcommand says it: a line on standard error.
void sayHiddenByEndMark(int64_t line);

// Whether an end mark of the log hides data behind it (hidesData): false
// with `hiddenLine` 0 when none does, true with the end mark's line when
// one does. A log that cannot be read counts as failed (hasFailed).
bool findHiddenEndMark(TextFile& log, int64_t& hiddenLine);

// The one end repair, of the log before an addition and of the spreadsheet
// file before the first value of an evaluation: the file's end, as it stands
// on disk, made ready for lines behind it. Its last run of end marks and of
// the bytes that `rule.hides` says are no data (what an old editor leaves
// behind its end mark) is cut at the run's first end mark, as part of the
// addition: the cut is made with its first write, under its journal, and
// put back by its cut back (noteCut). An end mark before that run hides
// data: given `hiddenLine`, nothing is cut and the first such end mark's
// line is set there, since lines added behind it would be hidden from every
// reader; without it, such a mark stays as it is. Then a last line without
// its line end gets CR LF, in the file's buffer ahead of what is written
// next; one that ends in a lone CR only its LF, under
// `rule.loneCrBeginsLineEnd`. False when the file could not be read: its
// failure says why.
struct EndRule {
  bool (*hides)(unsigned char byte);  // a byte behind an end mark that is data
  bool loneCrBeginsLineEnd;           // a CR at the very end is the first half of CR LF
};
constexpr EndRule kLogEndRule{hidesData, true};
bool prepareFileEnd(TextFile& file, const EndRule& rule, int64_t* hiddenLine);

// The line end a last line that ends in `lastByte` (-1: no line at all)
// gets before lines are put behind it, by the end repair's rule: none after
// an LF, the LF alone after a CR where `rule` takes it for the first half
// of CR LF, else CR LF.
inline const char* lineEndAfter(int lastByte, const EndRule& rule) {
  if (lastByte < 0 || lastByte == '\n') return "";
  return lastByte == '\r' && rule.loneCrBeginsLineEnd ? "\n" : "\r\n";
}

// What an addition to the log came to: done, hidden behind an end mark
// (nothing added), or failed, naming the file and the step (the log, or
// the journal).
struct LogAddition {
  bool ok = true;
  int64_t hiddenLine = 0;
  const char* name = "";
  FileFailure failure;
};

// Opens TICK.PRN by its name for an addition of `added` bytes (made when it
// is missing), makes its end ready and starts the journal. On success the
// records may be written, and endAddition ends it; otherwise nothing was
// added and the log is as it was (a log this open made is removed again).
LogAddition beginAddition(TextFile& log, int64_t added);

// Ends an addition: synced, closed, the journal removed. A failure of any
// of those cuts the log back to its length before the addition.
LogAddition endAddition(TextFile& log);

// One record, as the dialogue and `add` add each: opened, written in one
// write, synced and closed, or taken off again.
LogAddition appendRecord(TextFile& log, const char* dateText, int16_t tickValue);
