#include "app/command_line.h"

#include <cstring>

#include "text/escaped_text.h"

namespace {

bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// "-C DIR" or "-CDIR": the one option for every command.
constexpr const char* kFolderOption = "-C";
// Looks at two characters only, so "-C" and "-Cwork" both match.
bool isFolderOption(const char* word) { return std::strncmp(word, kFolderOption, 2) == 0; }

// An option is "-" and something else; "-" and a digit is a number (a
// negative tick), and "-" alone a name, both operands.
bool looksLikeOption(const char* word) {
  // "--" passes this test too, so the caller has to look for it before it tries the command's
  // options.
  return word[0] == '-' && word[1] != '\0' && !(word[1] >= '0' && word[1] <= '9');
}

// The result is false in every case, so that readCommandLine can write its message and return in
// one statement.
bool refuse(TextWriter& error, const char* before, const char* word, const char* after = "") {
  put(error, before);
  putQuoted(error, word);
  put(error, after);
  return false;
}

// The bound matters for a row that fills all its operands, since no nullptr then ends the list.
size_t operandsOf(const CommandRow& row) {
  size_t count = 0;
  while (count < kMaxCommandOperands && row.operands[count] != nullptr) ++count;
  return count;
}

// The operands that must be given: those before the first in brackets.
size_t operandsNeeded(const CommandRow& row) {
  size_t count = 0;
  while (count < operandsOf(row) && row.operands[count][0] != '[') ++count;
  return count;
}

// The help's other names, in the command's place.
bool namesHelp(const char* word) {
  const char* helpWord = systemHelpWord();
  return same(word, "--help") || same(word, "-h") || (helpWord != nullptr && same(word, helpWord));
}

const CommandRow* rowNamed(const char* name, const CommandRow* rows, size_t rowCount) {
  for (size_t i = 0; i < rowCount; ++i) {
    if (rows[i].name != nullptr && same(rows[i].name, name)) return &rows[i];
  }
  return nullptr;
}

// The option of `row` that `word` names, "--column" or "--column=VALUE"
// (then `joined` is VALUE; else nullptr), or nullptr when it names none.
const CommandOption* optionNamedBy(const CommandRow& row, const char* word, const char*& joined) {
  joined = nullptr;
  for (const CommandOption* option = row.options; option != nullptr && option->name != nullptr; ++option) {
    const size_t nameLength = std::strlen(option->name);
    if (std::strncmp(word, option->name, nameLength) != 0) continue;
    if (word[nameLength] == '\0') return option;
    if (word[nameLength] == '=') {
      joined = word + nameLength + 1;
      return option;
    }
  }
  return nullptr;
}

// Walks the words after the command as the command line is read: each
// option of `row` with its value (`each(option, value, at)`, at the index of
// its word; an option without a value has its word as the value), up to
// "--" or the first word that is no option of the row, which it returns the
// index of when it is an option word that `each` may not take (its value
// missing, one given to an option without one, or a word that names no
// option); the operands are skipped. Returns `count` when every word passed.
// Whether the words after the command ask for its help: -h or --help where
// an option may stand (not after "--", not as the value of the option
// before it).
bool asksForHelp(const CommandRow& row, char* const* words, size_t count) {
  for (size_t at = 0; at < count; ++at) {
    const char* word = words[at];
    if (!looksLikeOption(word)) continue;
    if (same(word, "--")) return false;
    if (same(word, "--help") || same(word, "-h")) return true;
    const char* joined = nullptr;
    const CommandOption* option = optionNamedBy(row, word, joined);
    if (option != nullptr && option->value != nullptr && joined == nullptr) ++at;  // its value
  }
  return false;
}

template <typename Each>
size_t walkOptions(const CommandRow& row, char* const* words, size_t count, Each&& each) {
  for (size_t at = 0; at < count; ++at) {
    const char* word = words[at];
    if (!looksLikeOption(word)) continue;
    if (same(word, "--")) break;
    const char* joined = nullptr;
    const CommandOption* option = optionNamedBy(row, word, joined);
    if (option == nullptr) return at;
    if (option->value == nullptr) {
      if (joined != nullptr) return at;
      each(*option, word, at);
      continue;
    }
    if (joined != nullptr) {
      each(*option, joined, at);
      continue;
    }
    if (at + 1 >= count) return at;
    each(*option, words[at + 1], at);
    ++at;
  }
  return count;
}

}  // namespace

bool readCommandLine(int argc, char** argv, const CommandRow* rows, size_t rowCount, CommandWords& words,
                     TextWriter& error) {
  words = CommandWords{};
  int at = 1;
  // The options for every command.
  while (at < argc && isFolderOption(argv[at])) {
    if (argv[at][2] == '\0') {
      if (at + 1 >= argc) {
        put(error, "-C needs DIR, the folder to work in");
        return false;
      }
      ++at;
    }
    ++at;
  }
  words.globalWords = argv + 1;
  words.globalCount = static_cast<size_t>(at - 1);
  // "--" ends the options for every command: the word after it is the
  // command, whatever it looks like.
  if (at < argc && same(argv[at], "--")) ++at;
  if (at == argc) return true;  // no command: the menu

  const char* name = argv[at];
  if (namesHelp(name)) name = kHelpCommand;
  const CommandRow* row = rowNamed(name, rows, rowCount);
  if (row == nullptr) return refuse(error, looksLikeOption(name) ? "unknown option " : "unknown command ", name);
  words.command = row;
  words.words = argv + at + 1;
  words.wordCount = static_cast<size_t>(argc - at - 1);
  // The command's own help, asked for among its options.
  const CommandRow* help = rowNamed(kHelpCommand, rows, rowCount);
  if (help != nullptr && asksForHelp(*row, words.words, words.wordCount)) {
    words.command = help;
    words.helpOf = row;
    return true;
  }
  // The help's COMMAND may be one that looks like an option: --version.
  if (row == help && words.wordCount > 0 && looksLikeOption(words.words[0])) {
    if (const CommandRow* asked = rowNamed(words.words[0], rows, rowCount); asked != nullptr) {
      put(error, row->name);
      if (words.wordCount > 1) return refuse(error, " takes no second operand ", words.words[1]);
      words.operands[0] = words.words[0];
      words.operandCount = 1;
      words.helpOf = asked;
      return true;
    }
  }
  // The options first: one that cannot be taken, or one given twice, is
  // named; then the operands are what is left.
  const CommandOption* twice = nullptr;
  const size_t stopped =
      walkOptions(*row, words.words, words.wordCount, [&](const CommandOption& option, const char*, size_t where) {
        walkOptions(*row, words.words, where, [&](const CommandOption& earlier, const char*, size_t) {
          if (&earlier == &option && twice == nullptr) twice = &option;
        });
      });
  if (twice != nullptr) {
    put(error, twice->name);
    put(error, " is given twice");
    return false;
  }
  if (stopped < words.wordCount) {
    const char* word = words.words[stopped];
    const char* joined = nullptr;
    if (const CommandOption* option = optionNamedBy(*row, word, joined); option != nullptr) {
      put(error, option->name);
      if (option->value == nullptr) {
        put(error, " takes no value");
      } else {
        put(error, " needs ");
        put(error, option->value);
      }
      return false;
    }
    put(error, row->name);
    return refuse(error, " takes no option ", word, isFolderOption(word) ? ": -C comes before the command" : "");
  }
  const size_t operandCount = operandsOf(*row);
  bool optionsEnded = false;
  for (size_t k = 0; k < words.wordCount; ++k) {
    const char* word = words.words[k];
    if (!optionsEnded && looksLikeOption(word)) {
      if (same(word, "--")) {
        optionsEnded = true;
        continue;
      }
      const char* joined = nullptr;
      const CommandOption* option = optionNamedBy(*row, word, joined);
      if (option->value != nullptr && joined == nullptr) ++k;  // its value
      continue;
    }
    if (words.operandCount == operandCount) {
      static const char* const kOrdinals[] = {" takes no operand ", " takes no second operand ",
                                              " takes no third operand "};
      put(error, row->name);
      return refuse(error, kOrdinals[operandCount], word);
    }
    words.operands[words.operandCount++] = word;
  }
  if (const size_t needed = operandsNeeded(*row); words.operandCount < needed) {
    put(error, row->name);
    put(error, " needs ");
    for (size_t k = words.operandCount; k < needed; ++k) {
      if (k > words.operandCount) put(error, " and ");
      put(error, row->operands[k]);
    }
    return false;
  }
  // "help COMMAND": COMMAND is one of the rows, by any of the help's names
  // too.
  if (row == help && words.operandCount > 0) {
    const char* asked = words.operands[0];
    words.helpOf = rowNamed(namesHelp(asked) ? kHelpCommand : asked, rows, rowCount);
    if (words.helpOf == nullptr) return refuse(error, "unknown command ", asked);
  }
  return true;
}

const char* optionValue(const CommandWords& words, const char* name) {
  const char* found = nullptr;
  if (words.command == nullptr) return nullptr;
  walkOptions(*words.command, words.words, words.wordCount,
              [&](const CommandOption& option, const char* value, size_t) {
                if (found == nullptr && same(option.name, name)) found = value;
              });
  return found;
}

int enterFolders(const CommandWords& words, const char*& folder) {
  for (size_t i = 0; i < words.globalCount; ++i) {
    const char* word = words.globalWords[i];
    // The step to the next word stays within globalWords because readCommandLine refuses a "-C"
    // with no word after it. folder is set before the attempt, so on failure it names the folder
    // that was not entered.
    folder = word[2] != '\0' ? word + 2 : words.globalWords[++i];
    if (const int error = enterFolder(folder); error != 0) return error;
  }
  return 0;
}

namespace {

// Help text in lines of at most kHelpWidth columns. The help is ASCII, a
// byte a column: the column the next byte goes into is kept.
struct HelpLines {
  TextWriter& out;
  size_t column = 0;
};

void putHelpText(HelpLines& lines, const char* bytes, size_t length) {
  put(lines.out, bytes, length);
  lines.column += length;
  for (size_t k = 0; k < length; ++k) {
    if (bytes[k] == '\n') lines.column = length - k - 1;
  }
}
void putHelpText(HelpLines& lines, const char* text) { putHelpText(lines, text, std::strlen(text)); }

void endLine(HelpLines& lines) {
  putByte(lines.out, '\n');
  lines.column = 0;
}

// Blanks up to `column`; from at or past it, first a new line.
void padTo(HelpLines& lines, size_t column) {
  if (lines.column >= column && lines.column > 0) endLine(lines);
  while (lines.column < column) putHelpText(lines, " ", 1);
}

// The words of `text` from the current column on, a blank between two; a
// word that would pass kHelpWidth starts a new line at `indent`. With
// `namingPrinter`, a word PRN is the printer stream's file as this system
// names it (PRINTER.TXT on Windows).
void putWrapped(HelpLines& lines, const char* text, size_t indent, bool namingPrinter = false) {
  bool first = true;
  for (const char* at = text;;) {
    while (*at == ' ') ++at;
    const char* end = at;
    while (*end != '\0' && *end != ' ') ++end;
    if (end == at) return;
    const char* name = nullptr;  // the printer's, in place of the word's PRN
    size_t length = static_cast<size_t>(end - at);
    if (namingPrinter && std::strncmp(at, "PRN", 3) == 0 &&
        (length == 3 || !((at[3] >= 'A' && at[3] <= 'Z') || (at[3] >= 'a' && at[3] <= 'z') || at[3] == '.'))) {
      name = printerName();
      length += std::strlen(name) - 3;
    }
    if (!first && lines.column + 1 + length > kHelpWidth && lines.column > indent) {
      endLine(lines);
      padTo(lines, indent);
    } else if (!first) {
      putHelpText(lines, " ", 1);
    }
    if (name != nullptr) {
      putHelpText(lines, name);
      putHelpText(lines, at + 3, static_cast<size_t>(end - at) - 3);
    } else {
      putHelpText(lines, at, length);
    }
    first = false;
    at = end;
  }
}

// "NAME OPERAND...", as the help lists a command.
void putCommandWords(HelpLines& lines, const CommandRow& row) {
  putHelpText(lines, row.name);
  for (size_t k = 0; k < operandsOf(row); ++k) {
    putHelpText(lines, " ");
    putHelpText(lines, row.operands[k]);
  }
}

// Each option of the row, its summary in `column` beside it, or below where
// the option would reach that far.
void putOptions(HelpLines& lines, const CommandOption* options, size_t indent, size_t column) {
  for (const CommandOption* option = options; option != nullptr && option->name != nullptr; ++option) {
    padTo(lines, indent);
    putHelpText(lines, option->name);
    if (option->value != nullptr) {
      putHelpText(lines, " ");
      putHelpText(lines, option->value);
    }
    padTo(lines, column);
    putWrapped(lines, option->summary, column);
    endLine(lines);
  }
}

constexpr size_t kIndent = 2;
constexpr const char* kNoSense = "the command line makes no sense";

}  // namespace

void putUsage(TextWriter& out, const CommandRow* rows, size_t rowCount) {
  // Each command with its operands in one column, what it does beside it;
  // one whose operands may be left out may reach past that column.
  size_t column = std::strlen("-C DIR");
  for (size_t i = 0; i < rowCount; ++i) {
    if (rows[i].name == nullptr) continue;  // the menu's alone
    size_t width = std::strlen(rows[i].name);
    for (size_t k = 0; k < operandsNeeded(rows[i]); ++k) width += 1 + std::strlen(rows[i].operands[k]);
    if (width > column) column = width;
  }
  column += kIndent + 2;
  HelpLines lines{out};
  putHelpText(lines, "Usage: zephalon [-C DIR] [COMMAND [ARGUMENT...]]\n");
  putHelpText(lines, "zephalon " ZEPHALON_VERSION ": follow one daily market reading, the tick, in TICK.PRN.\n\n");
  putHelpText(lines, "With no command, the menu: add readings, evaluate them into OUTPUT and\n");
  putHelpText(lines, "SPRDSHT.FIL, print the report into the printer file ");
  putHelpText(lines, printerName());
  putHelpText(lines, ".\n\n");
  putHelpText(lines, "Options, before the command:\n  -C DIR");
  padTo(lines, column);
  putHelpText(lines, "work in the folder DIR, as make -C does\n\nCommands:\n");
  for (size_t i = 0; i < rowCount; ++i) {
    const CommandRow& row = rows[i];
    if (row.name == nullptr) continue;
    padTo(lines, kIndent);
    putCommandWords(lines, row);
    padTo(lines, column);
    putWrapped(lines, row.summary, column);
    endLine(lines);
    putOptions(lines, row.options, 2 * kIndent, column);
  }
  putHelpText(lines, "\nA command's own help: zephalon help COMMAND, or zephalon COMMAND --help.\n");
}

void putCommandHelp(TextWriter& out, const CommandRow& row) {
  HelpLines lines{out};
  putHelpText(lines, "Usage: zephalon [-C DIR] ");
  putCommandWords(lines, row);
  if (row.options != nullptr) putHelpText(lines, " [OPTION...]");
  endLine(lines);
  // Its summary as a sentence.
  const char first =
      row.summary[0] >= 'a' && row.summary[0] <= 'z' ? static_cast<char>(row.summary[0] - 'a' + 'A') : row.summary[0];
  if (first != '\0') putHelpText(lines, &first, 1);
  putWrapped(lines, row.summary + (first != '\0' ? 1 : 0), 0);
  putHelpText(lines, ".");
  endLine(lines);

  // The options beside one column, -h and --help last, as every command has them.
  constexpr const char* kHelpOption = "-h, --help";
  size_t column = std::strlen(kHelpOption);
  for (const CommandOption* option = row.options; option != nullptr && option->name != nullptr; ++option) {
    const size_t width = std::strlen(option->name) + (option->value != nullptr ? 1 + std::strlen(option->value) : 0);
    if (width > column) column = width;
  }
  column += kIndent + 2;
  putHelpText(lines, "\nOptions:\n");
  putOptions(lines, row.options, kIndent, column);
  padTo(lines, kIndent);
  putHelpText(lines, kHelpOption);
  padTo(lines, column);
  putHelpText(lines, "show this help");
  endLine(lines);

  putHelpText(lines, "\nWrites: ");
  putWrapped(lines, row.writes != nullptr ? row.writes : "nothing", 0, true);
  putHelpText(lines, ".\n\nExit status:\n");
  for (int status = 0; status <= 2; ++status) {
    const char* meaning = row.statuses[status];
    if (meaning == nullptr && status < 2) continue;
    padTo(lines, kIndent);
    putByte(out, static_cast<char>('0' + status));
    ++lines.column;
    padTo(lines, 2 * kIndent + 1);
    if (meaning != nullptr) putWrapped(lines, meaning, 2 * kIndent + 1);
    // A command line that makes no sense is status 2 for every command.
    if (status == 2) {
      putWrapped(lines, meaning != nullptr ? ", or the command line makes no sense" : kNoSense, 2 * kIndent + 1);
    }
    endLine(lines);
  }
}
