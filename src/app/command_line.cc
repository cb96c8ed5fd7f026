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

// Takes the option of `row` that `word` names ("--column" with the word
// after it, or "--column=VALUE"). Returns 1 when it took the word after it
// too, 0 when it took `word` alone, -1 when `word` names none of them.
int takeOption(const CommandRow& row, char** argv, int at, int argc, CommandWords& words, TextWriter& error,
               bool& refused) {
  const char* word = argv[at];
  for (size_t k = 0; k < kMaxCommandOptions && row.options[k].name != nullptr; ++k) {
    const CommandOption& option = row.options[k];
    const size_t nameLength = std::strlen(option.name);
    const char* value = nullptr;
    int taken = 0;
    if (same(word, option.name)) {
      if (at + 1 >= argc) {
        put(error, option.name);
        put(error, " needs ");
        put(error, option.value);
        refused = true;
        return 0;
      }
      value = argv[at + 1];
      taken = 1;
    } else if (std::strncmp(word, option.name, nameLength) == 0 && word[nameLength] == '=') {
      value = word + nameLength + 1;
    } else {
      continue;
    }
    if (words.optionValues[k] != nullptr) {
      put(error, option.name);
      put(error, " is given twice");
      refused = true;
      return 0;
    }
    words.optionValues[k] = value;
    return taken;
  }
  return -1;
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
  const size_t operandCount = operandsOf(*row);
  bool optionsEnded = false;
  for (++at; at < argc; ++at) {
    const char* word = argv[at];
    if (!optionsEnded && looksLikeOption(word)) {
      if (same(word, "--")) {
        optionsEnded = true;
        continue;
      }
      bool refused = false;
      const int taken = takeOption(*row, argv, at, argc, words, error, refused);
      if (refused) return false;
      if (taken >= 0) {
        at += taken;
        continue;
      }
      put(error, row->name);
      return refuse(error, " takes no option ", word, isFolderOption(word) ? ": -C comes before the command" : "");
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
    for (size_t k = 0; k < kMaxCommandOptions && row.options[k].name != nullptr; ++k) {
      const CommandOption& option = row.options[k];
      put(out, "    ");
      put(out, option.name);
      put(out, " ");
      put(out, option.value);
      // Its summary beside it when the column leaves room, else below.
      const size_t written = 2 * kIndent + std::strlen(option.name) + 1 + std::strlen(option.value);
      if (written < column) {
        putColumn(written);
      } else {
        put(out, "\n");
        putColumn(0);
      }
      put(out, option.summary);
      put(out, "\n");
    }
  }
}
