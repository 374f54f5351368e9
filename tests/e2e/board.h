// A board in a fresh temporary directory, the way the door finds it when a
// board starts it: the drop file, mirabex.cfg, the user list, the message
// directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_dir.h"

struct ListedUser {
  std::int16_t number;
  std::string name;
  std::string real_name;
  std::string address;
  std::string phone;
};

struct Caller {
  std::string first = "JOHN";
  std::string last = "SMITH";
  // Line 4 of the drop file: "COM1" a call on the line, "COM0" a local one.
  std::string port = "COM1";
};

// The board every test starts from: THE TEST BOARD of sysop Sam Keller.
constexpr std::string_view BoardName = "TEST BOARD";
constexpr std::string_view SysopName = "Sam Keller";

class Board {
 public:
  Board();

  const std::string& Dir() const { return dir_.Path(); }
  std::string PathOf(std::string_view name) const { return Dir() + "/" + std::string(name); }

  void WriteDropFile(const Caller& caller = Caller());
  // The four lines of mirabex.cfg as given, each ended by CR LF.
  void WriteConfig(const std::vector<std::string>& lines);
  // 585-byte records in the given order.
  void WriteUserList(const std::vector<ListedUser>& users);
  // The text of the semaphore an earlier door on another node left.
  static std::string InUseText(std::string_view user_name);

  bool Exists(std::string_view name) const;
  std::string Read(std::string_view name) const;
  void Write(std::string_view name, std::string_view bytes) const;

  // The sysop message file of the standard configuration.
  static constexpr std::string_view MessageFile = "MSG/user1.msg";

 private:
  TempDir dir_;
};

// The users of the standard list: the new caller John Smith is user 5, and
// Jane Doe (user 2) has his phone number.
std::vector<ListedUser> StandardUsers();

// The lines of a text file with CR LF line ends; a last line without its
// line end is kept as it is.
std::vector<std::string> Lines(std::string_view text);

// Replaces the clock texts of the message file (" at HH:MM:SS on MM-DD-YY")
// and of the error log ("Date : MM-DD-YY At HH:MM:SS") by fixed placeholders,
// after checking their shape.
std::string MaskStamps(std::string text);
// Replaces the row of every cursor positioning ESC[row;colH by "R": the row
// is the local cursor's, which depends on the sysop's screen.
std::string MaskRows(std::string text);
// Four hexadecimal digits in capitals, as the error report writes a word.
bool IsHexWord(std::string_view text);
