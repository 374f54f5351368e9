/*
 * Builds the whole help text in memory and writes it in one call. The fixed parts frame two
 * generated lists, one from the settings table and one from the exit code table, so a row added to
 * either table shows up here without a change to this code. Each setting is laid out in two
 * columns by a small word wrapper.
 */
#include "app/usage.h"

#include <string_view>

#include "kit/common/exit_codes.h"
#include "platform/dos/full_write.h"
#include "platform/dos/settings.h"

namespace {

constexpr std::string_view Head =
    "Usage: mirabex [NODE] [NAME=VALUE ...]\n"
    "\n"
    "Mirabex checks a new user against the board's user list and reports\n"
    "duplicates to the caller and to the sysop's message file. The board starts\n"
    "it with the caller on line, in the door's directory, which holds mirabex.cfg,\n"
    "the in-use semaphore MIRABEX.ON, the door log MIRABEX.LOG and PROG_ERR.LOG.\n"
    "\n"
    "  NODE        the node number, always the first argument\n"
    "  NAME=VALUE  a setting, as in the environment; an argument wins over the\n"
    "              environment (for boards that fill in values in arguments only)\n"
    "\n"
    "Settings (also NAME=VALUE lines of mirabex.ini in the door's directory; an\n"
    "argument wins over the environment, the environment over the file):\n";

constexpr std::string_view SettingsTail =
    "A setting the door cannot use is named in the door log.\n"
    "\n"
    "Exit codes:\n";

constexpr std::string_view Tail =
    "  N    after a run-time error: the error number, reported in PROG_ERR.LOG\n"
    "\n"
    "More: README.md and docs/boards/ (a guide per board) of the door's source.\n";

// Counted in bytes, which equals screen columns as long as the tables hold plain ASCII. The words
// get 78 - 22 = 56 columns a line.
constexpr std::size_t WordsColumn = 22;
constexpr std::size_t LineWidth = 78;

// One setting: its name and the form of its value, then its words from
// column 22 on, wrapped at 78 columns.
std::string SettingLines(const dos::SettingRow& row) {
  std::string head = "  " + dos::RowNames(row);
  if (!row.form.empty()) head += "=" + std::string(row.form);
  std::string words(row.words);
  // The default is joined to the words before wrapping, so it breaks across lines like the rest.
  if (!row.fallback.empty()) words += " (default: " + std::string(row.fallback) + ")";
  std::string text;
  std::string line = head;
  // The name needs at least one blank before the words: 21 characters still share the line, while
  // 22 or more stand on a line of their own and the words begin below.
  if (line.size() + 1 > WordsColumn) {
    text += line + "\n";
    line.clear();
  }
  line.resize(WordsColumn, ' ');
  std::size_t at = 0;
  // True while the line holds no word yet. Such a line takes its word whatever the length, so a
  // word wider than 56 columns overruns the margin instead of leaving a blank line before it.
  bool first = true;
  while (at < words.size()) {
    std::size_t end = words.find(' ', at);
    if (end == std::string::npos) end = words.size();
    const std::string_view word = std::string_view(words).substr(at, end - at);
    // The 1 is the blank between words: at 70 columns a 7-letter word fits exactly (78), and an
    // 8-letter one moves down.
    if (!first && line.size() + 1 + word.size() > LineWidth) {
      text += line + "\n";
      line.assign(WordsColumn, ' ');
      first = true;
    }
    if (!first) line += ' ';
    line += word;
    first = false;
    // Steps over the blank; after the last word this passes the end and stops the loop.
    at = end + 1;
  }
  return text + line + "\n";
}

}  // namespace

bool AsksForUsage(int argc, char** argv) {
  // argc is tested first, since argv[1] may be read only when there is an argument.
  if (argc < 2 || argv[1] == nullptr) return false;
  const std::string_view first = argv[1];
  return first == "--help" || first == "-h";
}

std::string UsageText() {
  std::string text(Head);
  for (const dos::SettingRow& row : dos::SettingRows()) text += SettingLines(row);
  text += SettingsTail;
  for (const exit_code::Meaning& meaning : exit_code::Meanings) {
    std::string number = std::to_string(meaning.Value);
    // Pads the number to five columns so that the meanings line up; resize would cut a longer
    // number.
    number.resize(5, ' ');
    text += "  " + number + std::string(meaning.Words) + "\n";
  }
  text += Tail;
  return text;
}

void ShowUsage() {
  const std::string text = UsageText();
  dos::WriteFully(1, text.data(), text.size());
}
