#!/usr/bin/env bash
# Small faults made on purpose, one at a time, each in a scratch copy of the
# tree, and the narrowest tests that should notice it run against it: a
# fault that no test notices is named, and fails the run. Each fault below
# is one rule the program keeps (the calendar, a sync, a signal, the order
# of the evaluation's steps...); a new rule adds its row.
#
#   tests/mutants.sh [NAME_PATTERN]
#
# NAME_PATTERN (an extended regular expression) runs the faults whose names
# match it alone. Rows: "fault:" a name, "file:" the file (a file moved
# since is looked for by its name under src/), "text:" what is in it, once,
# "with:" what takes its place, "tests:" a `ctest -R` pattern; "<NL>" in a
# text is a line break.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
only=${1:-}
jobs=$(nproc 2> /dev/null || echo 2)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
tree=$scratch/tree

read -r -d '' table <<'TABLE'
fault: December refused by the calendar
file: src/ticklog/record_rules.h
text: month >= 1 && month <= 12
with: month >= 1 && month <= 11
tests: IsCalendarDay

fault: a century year divisible by 400 is no leap year
file: src/ticklog/record_rules.h
text: (year % 100 != 0 || year % 400 == 0)
with: (year % 100 != 0)
tests: IsCalendarDay

fault: 69 read as 2069
file: src/ticklog/record_rules.h
text: twoDigits >= 69 ?
with: twoDigits > 69 ?
tests: YearOfTwoDigits

fault: a blank after the date's eighth character taken
file: src/ticklog/record_rules.cc
text: if (text[at] <= ' ' || text[at] >= 0x7F) return false;
with: if (text[at] < ' ' || text[at] >= 0x7F) return false;
tests: HasDateForm|EntryDialogue

fault: a typed tick with something after its digits taken (300abc as 300)
file: src/ticklog/record_rules.cc
text: if (number.digits == 0 || at != length || !number.exact) return false;
with: if (number.digits == 0 || !number.exact) return false;
tests: ReadTickInput|EntryDialogue

fault: a typed tick of many digits wraps into range
file: src/text/decimal.h
text: if (scan.magnitude >= kExactLimit) scan.exact = false;
with: (void)kExactLimit;
tests: ReadTickInput|ScanDecimal

fault: the fsync of a record dropped
file: src/platform/text_file.cc
text: bool written = sys::writeOnce(file.handle, file.buffer, length, writeAtOf(file.mode)) && sys::syncFile(file.handle);
with: bool written = sys::writeOnce(file.handle, file.buffer, length, writeAtOf(file.mode));
tests: ^durability$

fault: no cut-back after a failed commit
file: src/platform/text_file.cc
text: if (before >= 0) cutBackTo(file.handle, before);
with: (void)before;
tests: EntryDialogue.FailuresEndTheProgramWithStatus1|FailedWritesAreReportedAndLeaveNothingBehind

fault: SIGFPE dropped from the signals that restore the terminal
file: src/platform/system_posix.cc
text: {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}
with: {SIGSEGV, SIGBUS, SIGILL, SIGABRT}
tests: ^terminal$|TheEndOfTheProcessCutsBackUnfinishedFiles

fault: SIGUSR1 dropped from the signals that take the way out
file: src/platform/system_posix.cc
text: SIGALRM, SIGUSR1,<NL>    SIGUSR2,
with: SIGALRM,<NL>    SIGUSR2,
tests: ^signals$

fault: the row not ended on the way out of a terminal
file: src/platform/system_posix.cc
text: restoreTerminal();<NL>  endRowOnTheWayOut();<NL>  _exit(status);
with: restoreTerminal();<NL>  _exit(status);
tests: ^terminal$

fault: escape sequences sent to a dumb terminal
file: src/platform/system_posix.cc
text: {"dumb", "emacs", "cons25"}
with: {"emacs", "cons25"}
tests: ^terminal$

fault: a closed standard descriptor left for a file to take
file: src/platform/system_posix.cc
text: openClosedStandardDescriptors();<NL>
with: <NL>
tests: ClosedStandardDescriptors

fault: a device or a FIFO taken for a file
file: src/platform/system_posix.cc
text: } else if (regularOnly && !S_ISREG(status.st_mode)) {
with: } else if (false) {
tests: NoRegularFile|OnlyRegularFiles

fault: writers of one folder not kept apart
file: src/platform/folder_lock.cc
text: const bool exclusive = kind == FolderLock::exclusive && writable;
with: const bool exclusive = false;
tests: FolderLock

fault: the journal's repair cuts nothing back
file: src/platform/journal.cc
text: const int error = sys::cutBackFile(journaledName, length);
with: const int error = 0;
tests: Journal

fault: a failed close leaves the series
file: src/platform/text_file.cc
text: if (ok) whole = sys::cutBackFile(file.name, file.keepLength) == 0;
with: if (ok) whole = true;
tests: ^faults$

fault: the ways out leave files to remove behind
file: src/platform/process.cc
text: if (cutBack(file) && file.journaled) deleteFile(kJournalName);
with: (void)cutBack(file);
tests: TheEndOfTheProcessCutsBackUnfinishedFiles|Chart

fault: a control byte typed at a terminal left out of the line
file: src/platform/line_editor.cc
text: case KeyKind::character:<NL>    case KeyKind::control: edit = insert(editor, key); break;
with: case KeyKind::control: break;<NL>    case KeyKind::character: edit = insert(editor, key); break;
tests: LineEditor

fault: wide characters given one column
file: src/text/char_width.h
text: if (char_width_detail::inRanges(kWideRanges, codePoint)) return 2;
with: (void)kWideRanges;
tests: CharWidth|WideAndCombiningCharactersKeepTheCursorRight

fault: a resize in the middle of a line not redrawn
file: src/platform/console.cc
text: case KeyKind::resized: resizeLine(editor, sys::terminalColumns(), sys::terminalRows(), editorOutput); break;
with: case KeyKind::resized: break;
tests: ^terminal$

fault: the LF of a CR LF typed at a terminal taken for a second Enter
file: src/platform/key_decoder.cc
text: const bool lineFeedOfEnter = afterCarriageReturn && byte == '\n';
with: const bool lineFeedOfEnter = false && afterCarriageReturn;
tests: KeyDecoder|TerminalInput

fault: the CR of a CR LF through a pipe kept in the line
file: src/platform/console.cc
text: if (byte == '\r' && peekInputByte() == '\n') continue;
with: (void)0;
tests: EntryDialogue

fault: a log ending in a lone CR given CR LF
file: src/ticklog/log_append.cc
text: if (lastByte == '\r') {
with: if (lastByte == -2) {
tests: EntryDialogue

fault: a log's trailing end marks kept before a new record
file: src/ticklog/log_append.cc
text: if (lastByte == 0x1A && dropTrailingBytes(log, 0x1A)) lastByte = lastByteOfFile(log);
with: (void)0;
tests: EntryDialogue

fault: choice 2 empties OUTPUT before it opens TICK.PRN
file: src/evaluation/evaluation.cc
text: if (!openTextFile(tickLog, kTickLogName, FileMode::read)) failChoice(tickLog);
with: if (!openTextFile(reportFile, kReportName, FileMode::write)) failChoice(reportFile);<NL>  closeTextFile(reportFile);<NL>  if (!openTextFile(tickLog, kTickLogName, FileMode::read)) failChoice(tickLog);
tests: Evaluation.AFileThatCannotBeOpenedChangesNothing

fault: a read error in the log taken for its end
file: src/evaluation/evaluation.cc
text: if (hasFailed(tickLog)) failChoice(tickLog);
with: (void)0;
tests: Evaluation.AReadErrorIsNamedAndAddsNothing

fault: the spreadsheet file's missing line end not added
file: src/evaluation/evaluation.cc
text: if (lastByte >= 0 && lastByte != '\n') endLine(sheet);
with: (void)0;
tests: Evaluation.TheFirstValueFollowsAWholeLastLineOfTheSpreadsheetFile

fault: the seed rounds a remainder of 4 up
file: src/evaluation/trend.cc
text: if (remainder > 4) ++quotient;
with: if (remainder >= 4) ++quotient;
tests: SeedAverage

fault: a negative trend step rounded down, not toward zero
file: src/evaluation/trend.h
text: if (upper < 0 && !exact) ++whole;
with: (void)exact;
tests: TrendStep

fault: the trend moved by this record's tick, not the one before
file: src/evaluation/evaluation_pass.h
text: rings.tickValues[tickPos == 0 ? kTickRingSize - 1 : tickPos - 1];
with: rings.tickValues[tickPos];
tests: EvaluationPass

fault: the direction taken against the trend after its move
file: src/evaluation/evaluation_pass.h
text: indicatorStep(run, local, previousTick, trendBefore);
with: indicatorStep(run, local, previousTick, local.trendValue);
tests: EvaluationPass

fault: a date ring of six slots
file: src/evaluation/evaluation_pass.h
text: constexpr int kDateRingSize = 5;
with: constexpr int kDateRingSize = 6;
tests: FuzzCorpus.Evaluation

fault: the indicator blended with the newest change, not the oldest
file: src/evaluation/indicator.h
text: return smoothChanges(state.changeRing, state.changePos);
with: return smoothChanges(state.changeRing, state.changePos == 0 ? 4 : state.changePos - 1);
tests: EvaluationPass

fault: the ring of changes started afresh by each evaluation
file: src/evaluation/evaluation_pass.h
text: EvaluationState local = state;
with: EvaluationState local;
tests: EvaluationPass

fault: a blank piece that is no short line empties its date slot
file: src/ticklog/tick_fields.cc
text: if (fields >= 1) {
with: if (fields >= 0) {
tests: ReadTickFields

fault: a printed report left open for the next print
file: src/printing/print_output.cc
text: if (!closePrinter()) failChoice(FileFailure{FileStep::writing, printerError()}, printerName());
with: (void)0;
tests: Printing.EachPrintGoesToThePrinterStreamOfItsTime

fault: the check's findings written to a full disk without a word
file: src/check/check.cc
text: if (const int error = outputWrite(bytes, length); error != 0) failWritingOutput(error, kCheckFailed);
with: outputWrite(bytes, length);
tests: Check.WhatCannotBeReadOrWrittenIsAnErrorOfItsOwn

fault: the check's scanner not started afresh
file: src/check/check.cc
text: scanner.afterMark = false;
with: (void)0;
tests: FuzzCorpus.Check

fault: characters after the year passed without a word
file: src/check/check.cc
text: if (dateLength < length) {
with: if (false) {
tests: Check.NamesEachSuspectLine

fault: a four-digit year outside the window taken
file: src/check/check.cc
text: if (!isLogYear(date.year)) {
with: if (false) {
tests: Check.NamesEachSuspectLine

fault: the check forgets where a day was seen
file: src/check/check.cc
text: seen.seen = true;
with: (void)0;
tests: Check.NamesEachSuspectLine|Check.NamesDatesSeenAboveAndDatesOutOfOrder

fault: a date the same as the record before's named earlier than it
file: src/check/check.cc
text: if (history.previousDay > day) {
with: if (history.previousDay >= day) {
tests: Check.NamesEachSuspectLine|Check.NamesDatesSeenAboveAndDatesOutOfOrder

fault: a seed sum beyond 32767 not named
file: src/check/check.cc
text: if (sum >= INT16_MIN && sum <= INT16_MAX) return;
with: if (sum >= INT16_MIN) return;
tests: Check.NamesASeedThatWraps

fault: the check's seed a copy that does not wrap
file: src/check/check.cc
text: putNumber(message, seedAverage(seed.ticks));
with: putNumber(message, (seedSum(seed.ticks) + 5) / 10);
tests: Check.NamesASeedThatWraps

fault: a log that fails on reading summed up as if it ended
file: src/check/check.cc
text: if (hasFailed(*log)) {
with: if (false) {
tests: Check.WhatCannotBeReadOrWrittenIsAnErrorOfItsOwn

fault: a slip's cause named after what follows from it
file: src/check/check.cc
text: byteMessages(message, raw);<NL>    recordMessages(message, line, lineNumber, dates);
with: recordMessages(message, line, lineNumber, dates);<NL>    byteMessages(message, raw);
tests: Check.NamesEachSuspectLine

fault: the check's line number carries one digit only
file: src/check/check.cc
text: while (counter.digits[at] == '9') counter.digits[at--] = '0';
with: if (counter.digits[at] == '9') counter.digits[at--] = '0';
tests: Check.NamesDatesSeenAboveAndDatesOutOfOrder

fault: the check's last eight bytes of a line step over a control byte
file: src/check/check.cc
text: textEnd - at <= 8) {
with: textEnd - from >= 8) {
tests: Check.NamesEachSuspectLine

fault: U+FFFE shown in the chart
file: src/text/xml_text.h
text: code == 0x7F || code == 0xFFFE ||
with: code == 0x7F ||
tests: PutXmlText

fault: chart: a step of 4 among the round steps
file: src/chart/round_steps.h
text: constexpr int64_t kFactors[] = {1, 2, 5};
with: constexpr int64_t kFactors[] = {1, 2, 4};
tests: RoundSteps

fault: chart: an axis of one step more than allowed
file: src/chart/round_steps.h
text: if (last - first <= maxSteps)
with: if (last - first <= maxSteps + 1)
tests: RoundSteps

fault: chart: an empty axis for a log of zeros
file: src/chart/round_steps.h
text: if (last == first) ++last;
with: (void)0;
tests: RoundSteps

fault: chart: the last record's date left off the axis
file: src/chart/chart.cc
text: if (count > 1) chart.labelRecord[chart.labelCount++] = count - 1;
with: (void)0;
tests: Chart.DatesLabel

fault: chart: a date crowding the last one
file: src/chart/chart.cc
text: x - firstX >= room && lastX - x >= room
with: x - firstX >= room
tests: Chart.DatesLabel

fault: chart: dates at steps that are not round
file: src/chart/chart.cc
text: roundStepAtLeast((kLabelSpacing * count + kPlotWidth - 1) / kPlotWidth)
with: ((kLabelSpacing * count + kPlotWidth - 1) / kPlotWidth)
tests: Chart.DatesLabel

fault: chart: --last ignored
file: src/chart/chart.cc
text: chart.firstDrawn = options.last > 0 && options.last < records ? records - options.last : 0;
with: chart.firstDrawn = 0;
tests: Chart.Last

fault: chart: --last 0 taken
file: src/chart/chart.cc
text: if (length == 0 || value == 0) return false;
with: if (length == 0) return false;
tests: Chart.LastNeeds

fault: chart: no readout of the last record
file: src/chart/chart.cc
text: putReadout(out, chart);
with: (void)chart;
tests: chart_render

fault: chart: no gridlines
file: src/chart/chart.cc
text: putRule(out, rowOf(value, frameLow, frameHigh, top, height));
with: (void)rowOf;
tests: chart_render

fault: chart: the indicator's extremes on the frame
file: src/chart/chart.cc
text: constexpr int64_t kValueFrame = 60000;
with: constexpr int64_t kValueFrame = 50000;
tests: Chart.TheIndicatorsExtremes

fault: chart: a short log's note only where a line is wholly missing
file: src/chart/chart.cc
text: return 2 * withValue < chart.records;
with: return withValue == 0 && chart.records > 0;
tests: Chart.AShortLog

fault: chart: bars without a gap between them
file: src/chart/chart.cc
text: columnTenths <= kNarrowColumnTenths ? columnTenths : columnTenths - gapTenths
with: columnTenths
tests: Chart.Bars

fault: a writer with a drain loses what does not fit
file: src/text/text_writer.h
text: if (writer.drain == nullptr) return;  // the rest is left off
with: return;
tests: TextWriter|Chart.FixedLogsGiveTheExpectedCharts

fault: the registry takes a file beyond its limit
file: src/platform/process.cc
text: return room;
with: return true;
tests: OneFileMoreThanTheProgramHoldsIsNotOpened

fault: an overlong sequence's last bytes taken as characters
file: src/terminal/key_decoder.cc
text: decoder.count = 2;<NL>    decoder.overlong = true;
with: decoder.count = 0;
tests: KeyDecoder|LineEditor|FuzzCorpus.Typing

fault: a cut-back makes a file longer
file: src/platform/process.cc
text: if (size > length && !sys::truncateFile(handle, length)) return false;
with: if (!sys::truncateFile(handle, length)) return false;
tests: ACutBackNeverMakesAFileLonger

fault: undo cuts one byte into the last record's line
file: src/undo/undo.cc
text: last.start = lineStart;
with: last.start = lineStart + 1;
tests: Undo.RemovesTheLastRecord

fault: undo takes lines hidden behind an end mark
file: src/undo/undo.cc
text: if (byte != 0x1A) last.hidden = true;
with: (void)0;
tests: Undo.Refuses

fault: undo counts a line of lone CRs as a record
file: src/undo/undo.cc
text: lineHasText |= byte != '\r';
with: lineHasText = true;
tests: Undo

fault: undo deaf to a capital Y
file: src/undo/undo.cc
text: if (key != 'y' && key != 'Y') {
with: if (key != 'y') {
tests: Undo.RemovesTheLastRecord

fault: undo's cut not synced
file: src/platform/text_file.cc
text: if (!sys::truncateFile(file.handle, length) || !sys::syncFile(file.handle)) {
with: if (!sys::truncateFile(file.handle, length)) {
tests: command_faults

fault: undo cuts a log changed while it asked
file: src/undo/undo.cc
text: if (length != last.length) {
with: if (false) {
tests: command_faults

fault: zephalon print without the journal's repair
file: src/app/commands.cc
text: repairFolderAtStart();<NL>  printOutput();
with: printOutput();
tests: ChoiceCommands.AJournal

fault: zephalon add opens the log before it judges the record
file: src/ticklog/add.cc
text: // Judged before anything is opened: a refused record leaves no trace.
with: if (!openTextFile(tickLog, kTickLogName, FileMode::append)) failChoice(tickLog);
tests: ChoiceCommands.AddAppends

fault: a command beside the menu fails in the menu's forms
file: src/terminal/failure.h
text: inline bool atMenu() { return consoleUse() == ConsoleUse::keyboard; }
with: inline bool atMenu() { return consoleUse() != ConsoleUse::question; }
tests: ChoiceCommands.FailuresAreNamed

fault: a comma no longer chosen as the file's separator first
file: src/import/import_line.cc
text: if (line[at] == ',') return Separator::comma;
with: if (line[at] == '#') return Separator::comma;
tests: ImportLine|^Import\.

fault: a doubled quote in a quoted field dropped
file: src/import/import_line.cc
text: line[to++] = '"';<NL>            at += 2;
with: at += 2;
tests: ImportLine

fault: a byte-order mark read as part of the first line
file: src/import/import.cc
text: reader.length >= 3 && std::memcmp
with: reader.length >= 300 && std::memcmp
tests: ^Import\.

fault: a line with a third field imported without --column
file: src/import/import.cc
text: !columns.othersAllowed && split.count > 2
with: !columns.othersAllowed && split.count > 3
tests: ^Import\.

fault: a first line of numbers taken for a header
file: src/import/import_line.cc
text: if (hasAnyDateForm(text, length) || looksLikeNumber(text, length)) return false;
with: if (hasAnyDateForm(text, length)) return false;
tests: ImportLine|^Import\.

fault: any fraction of a tick cut off
file: src/import/import_line.cc
text: zeros = zeros && text[at] == '0';
with: zeros = zeros && text[at] <= '9';
tests: ImportLine|^Import\.

fault: a year of three digits taken
file: src/ticklog/log_calendar.cc
text: if (yearDigits == 3) return false;
with: if (yearDigits == 5) return false;
tests: LogCalendar

fault: an imported date outside the log's years taken
file: src/ticklog/log_calendar.cc
text: if (!isLogYear(read.year)) return DateReading::outsideYears;
with: if (read.year < 1900) return DateReading::outsideYears;
tests: LogCalendar|^Import\.

fault: an imported date equal to the log's latest taken
file: src/import/import.cc
text: dayNumberOf(date) <= latest.day
with: dayNumberOf(date) < latest.day
tests: ^Import\.

fault: a file wholly newest first refused
file: src/import/import.cc
text: falling == records.count - 1) return true;
with: falling == records.count) return true;
tests: ^Import\.

fault: the same date twice imported
file: src/import/import.cc
text: record.day < before.day : record.day > before.day
with: record.day <= before.day : record.day >= before.day
tests: ^Import\.

fault: an import with one line refused adds the others
file: src/import/import.cc
text: if (import.refused > 0) {
with: if (import.refused > 1) {
tests: ^Import\.

fault: an import without the log's end repair
file: src/import/import.cc
text: if (!prepareLogEnd(tickLog)) failOn(tickLog);
with: if (false) failOn(tickLog);
tests: ^Import\.TheLogsEnd

fault: an export's ISO date for a date that is no day of the calendar
file: src/ticklog/log_calendar.h
text: return readDateOfAnyForm(text, length, date) == DateReading::ok;
with: return readDateOfAnyForm(text, length, date) != DateReading::notADate;
tests: ^Export\.

fault: a quote in an exported field not doubled
file: src/export/export.cc
text: if (shown[at] == '"') *to++ = '"';
with: if (shown[at] == '#') *to++ = '"';
tests: ^Export\.|import_export

fault: bytes that are no UTF-8 exported as they are
file: src/export/export.cc
text: shown[count++] = '?';
with: shown[count++] = static_cast<char>(text[at]);
tests: ^Export\.

fault: a trend exported for the seed phase
file: src/export/export.cc
text: if (record.phase == PassPhase::main) to = putShortDecimal(to, record.trend);
with: to = putShortDecimal(to, record.trend);
tests: ^Export\.

fault: a negative tick exported without its sign
file: src/text/decimal.h
text: if (value < 0) *out++ = '-';
with: if (value < -40000) *out++ = '-';
tests: ^Export\.|PutShortDecimal

fault: a failure of the sync beside a temporary file's making forgotten
file: src/platform/system_posix.cc
text: if (backgroundSyncFailedOn == fd(handle)) {
with: if (false) {
tests: ^import_export$
TABLE

# The rows, one per line: name, file, text, replacement, tests, split by
# the unit separator 1Fh.
rows=$(python3 - "$table" <<'PARSE'
import sys
rows, row = [], {}
for line in sys.argv[1].split("\n") + [""]:
    if not line.strip():
        if row:
            rows.append(row)
        row = {}
        continue
    key, _, value = line.partition(":")
    row[key.strip()] = value[1:] if value.startswith(" ") else value
for row in rows:
    print("\x1f".join(row.get(key, "") for key in ("fault", "file", "text", "with", "tests")))
PARSE
)

# The tree as it stands, uncommitted changes too, without its builds.
mkdir -p "$tree"
if git -C "$root" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  (cd "$root" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$tree" 2> /dev/null)
else
  (cd "$root" && tar --exclude='./build*' -cf - . | tar -xf - -C "$tree")
fi
build=$tree/build
echo "== building the scratch copy in $build"
cmake -S "$tree" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 > "$scratch/configure.log" 2>&1 ||
  { cat "$scratch/configure.log"; exit 2; }
cmake --build "$build" -j "$jobs" > "$scratch/build.log" 2>&1 || { tail -30 "$scratch/build.log"; exit 2; }

selected=()
while IFS= read -r row; do
  [ -n "$row" ] || continue
  IFS=$'\x1f' read -r name _ _ _ _ <<< "$row"
  [ -z "$only" ] || [[ $name =~ $only ]] && selected+=("$row")
done <<< "$rows"
[ ${#selected[@]} -gt 0 ] || { echo "no fault matches '$only'"; exit 2; }

# Every test a row names passes on the tree as it is: else a failure would
# prove nothing.
patterns=$(for row in "${selected[@]}"; do IFS=$'\x1f' read -r _ _ _ _ tests <<< "$row"; echo "$tests"; done | paste -sd '|')
echo "== the tests of the faults, on the tree as it is"
if ! (cd "$build" && ctest -R "$patterns" --no-tests=error -j "$jobs" > "$scratch/baseline.log" 2>&1); then
  grep -E 'Failed|\*\*\*' "$scratch/baseline.log" | head -20
  echo "the tree's own tests fail: no fault can be judged"
  exit 2
fi

caught=0
missed=()
for row in "${selected[@]}"; do
  IFS=$'\x1f' read -r name file text with tests <<< "$row"
  path=$tree/$file
  if [ ! -f "$path" ]; then
    # Moved since the row was written: the one file of its name under src/.
    mapfile -t found < <(find "$tree/src" -name "$(basename "$file")" -type f)
    [ ${#found[@]} -eq 1 ] && path=${found[0]}
  fi
  cp "$path" "$scratch/original" 2> /dev/null
  if ! python3 - "$path" "$text" "$with" <<'APPLY'; then
import sys
path, text, replacement = sys.argv[1], sys.argv[2].replace("<NL>", "\n"), sys.argv[3].replace("<NL>", "\n")
try:
    source = open(path, encoding="utf-8").read()
except OSError:
    sys.exit(1)
if source.count(text) != 1:
    sys.exit(1)
open(path, "w", encoding="utf-8").write(source.replace(text, replacement))
APPLY
    echo "BROKEN ROW  $name: '$text' is not in $file exactly once"
    missed+=("$name (its text is not in $file once)")
    continue
  fi
  started=$SECONDS
  if ! cmake --build "$build" -j "$jobs" > "$scratch/build.log" 2>&1; then
    echo "BROKEN ROW  $name: the fault does not build"
    missed+=("$name (does not build)")
  elif (cd "$build" && ctest -R "$tests" --no-tests=error -j "$jobs" --timeout 600 > "$scratch/test.log" 2>&1); then
    if grep -q 'Skipped' "$scratch/test.log"; then
      echo "UNJUDGED    $name: its tests ($tests) were skipped here"
      missed+=("$name (tests skipped)")
    else
      echo "NOT CAUGHT  $name: $tests all pass"
      missed+=("$name")
    fi
  else
    caught=$((caught + 1))
    failed=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (\(Failed\|Subprocess aborted\|SEGFAULT\|Timeout\|Child aborted\|Exception\).*/\1/p' "$scratch/test.log" | head -3 | paste -sd ' ')
    echo "caught      $name ($((SECONDS - started)) s): ${failed:-failed}"
  fi
  cp "$scratch/original" "$path"
done

echo "${#selected[@]} faults, $caught caught"
if [ ${#missed[@]} -gt 0 ]; then
  printf 'not caught: %s\n' "${missed[@]}"
  exit 1
fi
