// Reading a text file in place, for the two readers that look at a whole
// log and are measured doing it: the evaluation's (ticklog/tick_fields.h)
// and the check's plain lines (evaluation/log_check.cc). A reader takes the
// buffered bytes as they lie on disk, CRs and all (the data ends before any
// 1Ah), with at least kTextFileSlack zero bytes behind them, so that it may
// load whole words past the end of a short line; it marks what it used as
// read, and leaves every other piece to readTextLine. Nothing else may
// rely on the slack, nor mix these calls with readBytes on one file.
#pragma once

#include <cstddef>

#include "platform/platform.h"

// Zero bytes kept after the data buffered for reading: the room a
// TextFile's buffer keeps behind its kTextFileBufferSize bytes.
constexpr size_t kTextFileSlack = sizeof(TextFile::buffer) - kTextFileBufferSize;
static_assert(kTextFileSlack >= 16, "room for two words of eight bytes past a line's end");

// The buffered bytes not read yet, `held` of them, followed by at least
// kTextFileSlack zero bytes. `held` is 0 when the buffer is used up; the
// next readTextLine fills it. Valid until the next read of the file.
inline const unsigned char* bufferedBytes(const TextFile& file, size_t& held) {
  held = file.end - file.start;
  return file.buffer + file.start;
}

// Marks the first `count` of the buffered bytes (at most `held`) as read.
inline void consumeBytes(TextFile& file, size_t count) { file.start += count; }
