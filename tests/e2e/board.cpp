/*
 * Lays out on disk the directory a door run starts from, and reads back and normalises what the
 * run leaves there. The constructor writes a complete standard board, and a test then overwrites
 * single files before it starts the door. The free functions make output comparable by replacing
 * the parts that change from run to run, clock stamps and cursor rows, with fixed text.
 */
#include "tests/e2e/board.h"

#include <filesystem>
#include <stdexcept>

#include "app/user_base/user_record.h"

namespace {

void PutText(std::string& record, const UserRecordField& field, const std::string& text) {
  // Checked before anything is written, so test data that does not fit stops the test with an
  // exception.
  if (text.size() > field.MaxLength()) throw std::invalid_argument("field too long for the record: " + text);
  user_record::PutFieldText(reinterpret_cast<unsigned char*>(record.data()), field, text);
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

}  // namespace

Board::Board() {
  std::filesystem::create_directory(PathOf("MSG"));
  WriteDropFile();
  WriteConfig({".", ".", "MSG", "1"});
  // The default caller of the drop file, JOHN SMITH, is in this list as user 5, so an unchanged
  // board has a caller who can be found.
  WriteUserList(StandardUsers());
}

void Board::WriteDropFile(const Caller& caller) {
  Write("DORINFO1.DEF", CrLfLines({std::string(BoardName), "SAM", "KELLER", caller.port, "38400 BAUD,N,8,1", "0",
                                   caller.first, caller.last, "SPRINGFIELD", "1", "10", "60"}));
}

void Board::WriteConfig(const std::vector<std::string>& lines) { Write("mirabex.cfg", CrLfLines(lines)); }

void Board::WriteUserList(const std::vector<ListedUser>& users) {
  std::string list;
  for (const ListedUser& user : users) {
    // Starts all zero, so bytes outside the fields set below are the same in every run. Records
    // follow each other with no separator.
    std::string record(UserRecordSize, '\0');
    PutText(record, user_record::Name, user.name);
    PutText(record, user_record::RealName, user.real_name);
    PutText(record, user_record::Address, user.address);
    PutText(record, user_record::Phone, user.phone);
    user_record::PutFieldNumber(reinterpret_cast<unsigned char*>(record.data()), user.number);
    list += record;
  }
  Write("user.lst", list);
}

std::string Board::InUseText(std::string_view user_name) {
  return "Mirabex is currently being played by " + std::string(user_name) +
         " on another node.\r\n \r\nPlease Try Again Later...\r\n \r\nHit RETURN to continue :\x01\r\n";
}

bool Board::Exists(std::string_view name) const { return std::filesystem::exists(PathOf(name)); }

std::string Board::Read(std::string_view name) const { return TempDir::Read(PathOf(name)); }

void Board::Write(std::string_view name, std::string_view bytes) const {
  TempDir::Write(PathOf(name), std::string(bytes));
}

// Apart from the phone number users 2 and 5 share, no real name, phone or address occurs twice, so
// other duplicate findings must come from a test's own changes.
std::vector<ListedUser> StandardUsers() {
  return {
      {1, "Sam Keller", "Samuel Keller", "1 Board Lane, Springfield", "555-0100"},
      {2, "Jane Doe", "Jane Doe", "7 Elm Street, Springfield", "555-0123"},
      {3, "Night Owl", "Oliver Wendt", "22 Harbour Road, Portsmouth", "555-0142"},
      {4, "Pat N", "Pat Newcomer", "9 Oak Avenue, Lyon", "555-0177"},
      {5, "John Smith", "John Smith", "14 Mill Road, Springfield", "555-0123"},
  };
}

// "a\r\n\r\nb" gives "a", "" and "b". A closing CR LF adds no empty line after it, and an empty
// text gives no lines.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t end = text.find("\r\n");
    if (end == std::string_view::npos) {
      lines.emplace_back(text);
      break;
    }
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end + 2);
  }
  return lines;
}

namespace {

// True when `text` at `pos` has the shape of `pattern`, where "#" stands for
// any decimal digit and every other character for itself.
bool HasShape(std::string_view text, std::size_t pos, std::string_view pattern) {
  // Refuses a text that ends inside the pattern, so the loop cannot index past its end.
  if (pos + pattern.size() > text.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = text[pos + i];
    if (pattern[i] == '#' ? (c < '0' || c > '9') : c != pattern[i]) return false;
  }
  return true;
}

// Works from left to right and does not look again at text it has put in. The pattern must not be
// empty: it would match everywhere without moving on.
std::string ReplaceShapes(std::string_view text, std::string_view pattern, std::string_view replacement) {
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    if (HasShape(text, pos, pattern)) {
      out += replacement;
      pos += pattern.size();
    } else {
      out += text[pos++];
    }
  }
  return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// A stamp of the wrong shape, such as one with a single-digit hour, stays as it is and so shows up
// in a comparison. The placeholders hold letters where digits were, so masking twice changes
// nothing more.
std::string MaskStamps(std::string text) {
  text = ReplaceShapes(text, " at ##:##:## on ##-##-##", " at HH:MM:SS on MM-DD-YY");
  return ReplaceShapes(text, "Date : ##-##-## At ##:##:##", "Date : MM-DD-YY At HH:MM:SS");
}

std::string MaskRows(std::string text) {
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    // ESC [ digits ; digits H
    std::size_t row_end = pos + 2;
    if (text.compare(pos, 2, "\x1B[") == 0) {
      while (row_end < text.size() && IsDigit(text[row_end])) ++row_end;
      std::size_t column_end = row_end + 1;
      // At least one row digit and the semicolon are required; the same is asked of the column
      // below.
      if (row_end > pos + 2 && row_end < text.size() && text[row_end] == ';') {
        while (column_end < text.size() && IsDigit(text[column_end])) ++column_end;
        if (column_end > row_end + 1 && column_end < text.size() && text[column_end] == 'H') {
          out += "\x1B[R";
          // Copies from the semicolon through the H, so ESC[12;40H becomes ESC[R;40H and the
          // column can still be compared.
          out.append(text, row_end, column_end + 1 - row_end);
          pos = column_end + 1;
          continue;
        }
      }
    }
    // Other sequences pass through unchanged: in ESC[0;1;31;40m a semicolon, not an H, follows the
    // second number.
    out += text[pos++];
  }
  return out;
}

// "0A3F" passes; "0a3f" and "A3F" do not.
bool IsHexWord(std::string_view text) {
  if (text.size() != 4) return false;
  for (char c : text)
    if (!IsDigit(c) && !(c >= 'A' && c <= 'F')) return false;
  return true;
}
