#include "app/command_line.h"

#include <cstring>

#include "text/shown_text.h"

namespace {

bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// "-C DIR" or "-CDIR": the one option for every command.
constexpr const char* kFolderOption = "-C";
bool isFolderOption(const char* word) { return std::strncmp(word, kFolderOption, 2) == 0; }

// An option is "-" and something else; "-" and a digit is a number (a
// negative tick), and "-" alone a name, both operands.
bool looksLikeOption(const char* word) {
  return word[0] == '-' && word[1] != '\0' && !(word[1] >= '0' && word[1] <= '9');
}

bool refuse(TextWriter& error, const char* before, const char* word, const char* after = "") {
  put(error, before);
  putQuoted(error, word);
  put(error, after);
  return false;
}

size_t operandsOf(const CommandRow& row) {
  size_t count = 0;
  while (count < kMaxCommandOperands && row.operands[count] != nullptr) ++count;
  return count;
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
  // The help by the other names people try first: -h, help, and the
  // system's own word (/? on Windows), in the command's place alone.
  const char* helpWord = systemHelpWord();
  if (same(name, "-h") || same(name, "help") || (helpWord != nullptr && same(name, helpWord))) name = "--help";
  const CommandRow* row = rowNamed(name, rows, rowCount);
  if (row == nullptr) return refuse(error, looksLikeOption(name) ? "unknown option " : "unknown command ", name);
  words.command = row;
  words.words = argv + at + 1;
  words.wordCount = static_cast<size_t>(argc - at - 1);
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
  if (words.operandCount < operandCount) {
    put(error, row->name);
    put(error, " needs ");
    for (size_t k = words.operandCount; k < operandCount; ++k) {
      if (k > words.operandCount) put(error, " and ");
      put(error, row->operands[k]);
    }
    return false;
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
    folder = word[2] != '\0' ? word + 2 : words.globalWords[++i];
    if (const int error = enterFolder(folder); error != 0) return error;
  }
  return 0;
}

void putUsage(TextWriter& out, const CommandRow* rows, size_t rowCount) {
  // Each command with its operands in one column, what it does beside it.
  constexpr size_t kIndent = 2;
  size_t column = std::strlen("-C DIR");
  for (size_t i = 0; i < rowCount; ++i) {
    if (rows[i].name == nullptr) continue;  // the menu's alone
    size_t width = std::strlen(rows[i].name);
    for (size_t k = 0; k < operandsOf(rows[i]); ++k) width += 1 + std::strlen(rows[i].operands[k]);
    if (width > column) column = width;
  }
  column += kIndent + 2;
  auto putColumn = [&](size_t written) {
    for (size_t i = written; i < column; ++i) putByte(out, ' ');
  };
  put(out, "Usage: zephalon [-C DIR] [COMMAND [ARGUMENT...]]\n");
  put(out, "zephalon " ZEPHALON_VERSION ": follow one daily market reading, the tick, in TICK.PRN.\n\n");
  put(out, "With no command, the menu: add readings, evaluate them into OUTPUT and\n");
  put(out, "SPRDSHT.FIL, print the report into the printer file ");
  put(out, printerName());
  put(out, ".\n\n");
  put(out, "Options, before the command:\n  -C DIR");
  putColumn(kIndent + std::strlen("-C DIR"));
  put(out, "work in the folder DIR, as make -C does\n\nCommands:\n");
  for (size_t i = 0; i < rowCount; ++i) {
    const CommandRow& row = rows[i];
    if (row.name == nullptr) continue;
    put(out, "  ");
    put(out, row.name);
    size_t written = kIndent + std::strlen(row.name);
    for (size_t k = 0; k < operandsOf(row); ++k) {
      put(out, " ");
      put(out, row.operands[k]);
      written += 1 + std::strlen(row.operands[k]);
    }
    putColumn(written);
    put(out, row.summary);
    put(out, "\n");
    for (const CommandOption* option = row.options; option != nullptr && option->name != nullptr; ++option) {
      put(out, "    ");
      put(out, option->name);
      size_t written = 2 * kIndent + std::strlen(option->name);
      if (option->value != nullptr) {
        put(out, " ");
        put(out, option->value);
        written += 1 + std::strlen(option->value);
      }
      // Its summary beside it when the column leaves room, else below.
      if (written < column) {
        putColumn(written);
      } else {
        put(out, "\n");
        putColumn(0);
      }
      put(out, option->summary);
      put(out, "\n");
    }
  }
}
