// userlist: builds and inspects a board's user list "user.lst".
//
// The user list is a file of 585-byte records, one per user, nothing before
// the first and nothing after the last; the fields of a record are those of
// app/user_record.h (the bytes after the user number are written as zeros).
//
// Commands:
//
//   userlist make SOURCE OUTPUT   builds OUTPUT from the text file SOURCE
//   userlist list FILE            one line per record
//   userlist show FILE N          record N (the first record is 1) in detail
//   userlist import FORMAT SOURCE OUTPUT
//                                 builds OUTPUT from a board's own user base:
//                                 FORMAT synchronet (user.tab or user.dat),
//                                 envy or enigma (their SQLite databases) or
//                                 wwiv (its data/user.lst)
//   userlist duplicates FORMAT:PATH [--checks LIST] [--json] [--user N]
//                       [SBBSCTRL=DIR]
//                                 every group of users of a base that the
//                                 door's checks and the extra checks of LIST
//                                 link by equal values, and every pair a near
//                                 check links (app/checks/duplicate_groups.h);
//                                 with --user N user N's links alone (exit 2
//                                 when no user has number N). A userlst:
//                                 file in WWIV's layout is read as WWIV's,
//                                 as the door reads it (standard error says
//                                 so). On a Synchronet base the fields the board does
//                                 not ask (main.ini of SBBSCTRL, given, from
//                                 the environment, or else the ctrl/ beside
//                                 the data/ that holds user/user.tab) are not
//                                 compared
//
// The source is a text file with one user per line, the fields separated by
// "|" in this order:
//
//   number|name|real name|address|phone
//
// Blanks around a field are dropped. Empty lines and lines whose first
// non-blank character is "#" are comments. Inside a field "\|" is a bar,
// "\\" a backslash and "\xNN" the byte with the hexadecimal value NN (code
// page 437, e.g. "Zo\x89" for an accented name, "\x20" for a blank that is
// to be kept at either end). Records are written in the order of the lines;
// the door expects the user with number n as the n-th record, and the tool
// says so on standard error when a line breaks that rule.
//
// `list` and `show` print the texts escaped the same way, so that no byte
// outside printable ASCII reaches the terminal and a line of `list` can be
// pasted back into a source. A FILE in WWIV's layout (its data/user.lst) is
// read as WWIV's, as the door reads it, and standard error says so: user n
// is record n, and `show` gives its fields without the tool's offsets.
//
// `make` and the import write the new list under a temporary name and
// rename it over OUTPUT (one that is there and is a link or no regular file
// is written as it is), so a door reading the list at that moment reads the
// old list or the new one; a run stopped by a signal leaves the old list
// and no temporary file. Neither writes over the file it reads, nor over
// WWIV's base, whose name is user.lst too. Envy and ENiGMA keep no phone numbers and no addresses: the
// tool warns that the imported users' empty phone and address fields match
// each other in a user.lst, and points to the live setting instead.
//
// Exit codes: 0 done; 1 wrong command line; 2 a file could not be read or
// written, the source has a bad line, or the list is not a whole number of
// records. `duplicates` exits as grep does: 0 no group and no pair, 1 some
// found, 2 an error (its command line included). Any command exits 2 when
// its standard output cannot be written (a pipe closed early, a full disk),
// when a base cannot be read to its end or is too large for the memory, and
// when Ctrl-C (SIGINT), SIGTERM or SIGHUP stops it, each with one line on
// standard error that says so.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <concepts>
#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

#include "app/checks/board_names.h"
#include "app/checks/duplicate_groups.h"
#include "app/checks/duplicate_report.h"
#include "app/checks/extra_checks.h"
#include "app/user_base/list_place.h"
#include "app/user_base/synchronet_questions.h"
#include "app/user_base/user_base.h"
#include "app/user_base/user_list_import.h"
#include "app/user_base/user_list_text.h"
#include "app/user_base/user_record.h"
#include "app/user_base/wwiv_record.h"
#include "platform/dos/ascii.h"
#include "platform/dos/temp_names.h"
#include "platform/process/termination.h"

namespace {

constexpr std::size_t RecordSize = UserRecordSize;

using Field = UserRecordField;
constexpr std::size_t UnusedOffset = user_record::UnusedOffset;

constexpr int ExitOk = 0;
constexpr int ExitUsage = 1;
constexpr int ExitIo = 2;

using Record = std::vector<unsigned char>;

// --- Standard output -------------------------------------------------------

// Standard output through a buffer of the tool's own, so that a write that
// fails (a pipe whose reader has gone, `> /dev/full`) is seen: the tool then
// writes no more and ends with exit 2.
class StandardOutput {
 public:
  StandardOutput& operator<<(std::string_view text) {
    if (error_ != 0) return *this;
    buffer_ += text;
    if (buffer_.size() >= FlushAt) Flush();
    return *this;
  }
  StandardOutput& operator<<(const std::string& text) { return *this << std::string_view(text); }
  StandardOutput& operator<<(const char* text) { return *this << std::string_view(text); }
  StandardOutput& operator<<(char c) { return *this << std::string_view(&c, 1); }
  template <std::integral Number>
  StandardOutput& operator<<(Number number) {
    return *this << std::string_view(std::to_string(number));
  }
  // Everything written so far handed to the system; false after a failed
  // write.
  bool Flush() {
    std::size_t done = 0;
    while (error_ == 0 && done < buffer_.size()) {
      const ssize_t n = write(STDOUT_FILENO, buffer_.data() + done, buffer_.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && errno != EINTR) {
        error_ = errno;
      }
    }
    buffer_.clear();
    return error_ == 0;
  }
  int Error() const { return error_; }

 private:
  static constexpr std::size_t FlushAt = 64 * 1024;
  std::string buffer_;
  int error_ = 0;
};

StandardOutput out;

// The command's exit code, once its output is written: exit 2 when it
// could not be.
int Written(int code) {
  if (out.Flush()) return code;
  std::cerr << "userlist: cannot write the standard output: " << std::strerror(out.Error()) << "\n";
  return ExitIo;
}

// --- Signals -----------------------------------------------------------------

// A tool, not a door: Ctrl-C, SIGTERM and SIGHUP stop it at once, with a
// line that says so and exit 2 (a run cut short found nothing for sure);
// the list an import was writing under its temporary name is removed.
bool progress_shown = false;  // a progress line stands on standard error

extern "C" void OnStopSignal(int signal_number) {
  const char* what = signal_number == SIGINT    ? "userlist: stopped by Ctrl-C (SIGINT)\n"
                     : signal_number == SIGTERM ? "userlist: stopped by SIGTERM\n"
                                                : "userlist: stopped by SIGHUP\n";
  if (progress_shown) (void)!write(STDERR_FILENO, "\r\x1B[K", 4);
  (void)!write(STDERR_FILENO, what, std::strlen(what));
  dos::RemoveUnplacedTempFiles();
  _exit(ExitIo);
}

void StopOnSignals() {
  struct sigaction stop {};
  sigemptyset(&stop.sa_mask);
  stop.sa_handler = OnStopSignal;
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &stop, nullptr);
  // SIGPIPE and SIGXFSZ stay ignored: the write fails, and the tool says so.
}

const char UsageHead[] =
    "usage: userlist make SOURCE OUTPUT   build a user.lst from a text source\n"
    "       userlist list FILE            print every record of a user.lst\n"
    "       userlist show FILE N          print record N (the first is 1) in detail\n"
    "       userlist import FORMAT SOURCE OUTPUT\n"
    "                                     build a user.lst from a board's user base;\n"
    "                                     FORMAT synchronet (user.tab, user.dat), envy\n"
    "                                     (users.sqlite3), enigma (user.sqlite3) or\n"
    "                                     wwiv (data/user.lst)\n"
    "       userlist duplicates FORMAT:PATH [--checks LIST] [--json] [--user N]\n"
    "                           [SBBSCTRL=DIR]\n"
    "                                     every group of users the door's checks\n"
    "                                     and the extra checks of LIST (name, phone,\n"
    "                                     address, email, ip, similar, or all) link\n"
    "                                     by equal values, and every near pair (names\n"
    "                                     one letter apart, a phone number the end of\n"
    "                                     another); --user N: user N's links alone;\n"
    "                                     on synchronet the fields the board does not\n"
    "                                     ask (DIR/main.ini; SBBSCTRL of the\n"
    "                                     environment without the argument; else the\n"
    "                                     ctrl/ beside data/) are not compared;\n"
    "                                     exit 0 none, 1 some, 2 an error\n"
    "\n"
    "The source has one user per line, fields separated by \"|\":\n"
    "    number|name|real name|address|phone\n"
    "Blanks around a field are dropped; empty lines and lines starting with \"#\"\n"
    "are comments. In a field, \\| is a bar, \\\\ a backslash and \\xNN the byte NN\n"
    "(code page 437). Records are written in the order of the lines; user n\n"
    "belongs in record n.\n"
    "\n";

// The help text; the rooms come from the record's layout.
std::string Usage() {
  std::string text = UsageHead;
  text += "Room per field:";
  for (const Field& field : user_record::TextFields) {
    text += &field == &user_record::TextFields[0] ? " " : ", ";
    text += std::string(field.Label) + " " + std::to_string(field.MaxLength());
  }
  text += " characters.\n";
  text +=
      "Exit codes: 0 done, 1 usage, 2 a file could not be read or written, a bad\n"
      "source line, or a list that is not a whole number of " +
      std::to_string(RecordSize) + "-byte records.\n";
  return text;
}

int UsageError(const char* what) {
  std::cerr << "userlist: " << what << "\n\n" << Usage();
  return ExitUsage;
}

// --- The text form ----------------------------------------------------------

using user_list_text::Escape;
using user_list_text::ParseUserNumber;
using user_list_text::SplitFields;

// --- Records ---------------------------------------------------------------

void PutText(Record& record, const Field& f, const std::string& text) {
  user_record::PutFieldText(record.data(), f, text);
}

// The text of a field; `length_byte` receives the stored length, which a
// damaged list may give larger than the room allows (the text is then cut
// at the room).
std::string GetText(const Record& record, const Field& f, unsigned* length_byte = nullptr) {
  if (length_byte) *length_byte = record[f.Offset];
  return std::string(user_record::FieldText(record.data(), f));
}

std::int16_t GetUserNumber(const Record& record) { return user_record::FieldNumber(record.data()); }

void PutUserNumber(Record& record, std::int16_t number) { user_record::PutFieldNumber(record.data(), number); }

enum class ListState { Whole, Unreadable, Partial };

// Reads the whole records of the list. A partial record at the end is
// reported (the records before it are kept); a list that cannot be read at
// all gives no records.
ListState ReadList(const std::string& path, std::vector<Record>& records) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "userlist: cannot open " << path << ": " << std::strerror(errno) << "\n";
    return ListState::Unreadable;
  }
  Record record(RecordSize);
  while (in.read(reinterpret_cast<char*>(record.data()), RecordSize)) records.push_back(record);
  if (in.bad()) {
    std::cerr << "userlist: cannot read " << path << "\n";
    return ListState::Unreadable;
  }
  if (in.gcount() != 0) {
    std::cerr << "userlist: " << path << " ends in a partial record of " << in.gcount() << " bytes after "
              << records.size() << " whole records of " << RecordSize << " (the door stops there with I/O error 100)\n";
    return ListState::Partial;
  }
  return ListState::Whole;
}

// --- Commands --------------------------------------------------------------

int MakeList(const std::string& source_path, const std::string& output_path) {
  std::ifstream source(source_path, std::ios::binary);
  if (!source) {
    std::cerr << "userlist: cannot open " << source_path << ": " << std::strerror(errno) << "\n";
    return ExitIo;
  }

  std::vector<Record> records;
  std::string line;
  int line_number = 0;
  while (std::getline(source, line)) {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string_view trimmed = dos::WithoutBlanksAround(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;

    auto bad_line = [&](const std::string& what) {
      std::cerr << source_path << ":" << line_number << ": " << what << "\n";
      return ExitIo;
    };
    std::vector<std::string> fields;
    std::string error;
    if (!SplitFields(line, fields, error)) return bad_line(error);
    if (fields.size() != 5)
      return bad_line("expected 5 fields (number|name|real name|address|phone), found " +
                      std::to_string(fields.size()));
    std::int16_t number = 0;
    if (!ParseUserNumber(fields[0], number))
      return bad_line("the user number \"" + Escape(fields[0]) + "\" is not a number from -32768 to 32767");

    Record record(RecordSize, 0);
    for (std::size_t i = 0; i < std::size(user_record::TextFields); ++i) {
      const Field& field = user_record::TextFields[i];
      const std::string& text = fields[i + 1];
      if (text.size() > field.MaxLength())
        return bad_line("the " + std::string(field.Label) + " has " + std::to_string(text.size()) +
                        " characters; it holds at most " + std::to_string(field.MaxLength()));
      PutText(record, field, text);
    }
    PutUserNumber(record, number);
    if (static_cast<long>(number) != static_cast<long>(records.size()) + 1)
      std::cerr << source_path << ":" << line_number << ": note: user #" << number << " is record "
                << records.size() + 1 << "; the door's name test reads record " << number << " for this user\n";
    records.push_back(std::move(record));
  }
  if (source.bad()) {
    std::cerr << "userlist: cannot read " << source_path << "\n";
    return ExitIo;
  }

  // Written under a temporary name and renamed over OUTPUT, as the import
  // writes: a door reading the list meanwhile, and a stop by a signal, find
  // the old list or the new one whole. An OUTPUT that is there and is no
  // regular file (/dev/stdout, a FIFO), or a link, is written as it is.
  // Never over the source, nor over WWIV's base, as the import.
  const std::string refused = RefusedListPlace(output_path, output_path, {source_path, "source", "make"});
  if (!refused.empty()) {
    std::cerr << "userlist: " << refused << "\n";
    return ExitIo;
  }
  struct stat there {};
  const bool in_place = lstat(output_path.c_str(), &there) == 0 && !S_ISREG(there.st_mode);
  int error = 0;
  if (in_place) {
    std::FILE* list = std::fopen(output_path.c_str(), "wb");
    if (!list) {
      std::cerr << "userlist: cannot create " << output_path << ": " << std::strerror(errno) << "\n";
      return ExitIo;
    }
    bool ok = true;
    for (const Record& record : records) ok = ok && std::fwrite(record.data(), 1, record.size(), list) == record.size();
    ok = (std::fclose(list) == 0) && ok;
    if (!ok) error = errno;
  } else {
    dos::ReplacingFile list(output_path);
    if (const int failed = list.Create(); failed != 0) {
      std::cerr << "userlist: cannot create " << output_path << ": " << std::strerror(failed) << "\n";
      return ExitIo;
    }
    for (std::size_t i = 0; error == 0 && i < records.size(); ++i)
      error = list.Write(records[i].data(), records[i].size());
    if (error == 0) error = list.Place();
  }
  if (error != 0) {
    std::cerr << "userlist: cannot write " << output_path << ": " << std::strerror(error) << "\n";
    return ExitIo;
  }
  out << output_path << ": " << records.size() << " records of " << RecordSize << " bytes\n";
  return ExitOk;
}

// --- WWIV's own user.lst ---------------------------------------------------

// The base being read, for the reason of a read that ends the run.
UserBaseSource reading;

// A user.lst named to `list` or `show` that is WWIV's base (1024-byte
// records, not 585) is read as WWIV's, as the door and `duplicates` read it;
// standard error says so. False for a list of the tool's own layout.
bool ReadAsWwiv(const std::string& path, UserBaseSource& source) {
  source = UserBaseSource{UserBaseFormat::UserLst, path};
  if (!TakeWwivLayout(source)) return false;
  std::cerr << "userlist: " << path << " is in WWIV's layout (1024-byte records): read as wwiv:" << source.Path << "\n";
  source.Charset = DefaultCharsetOf(source.Format);
  return true;
}

// Each user of WWIV's base handed to `each` (user n is record n); exit 2
// when the base cannot be read to its end.
template <typename EachUser>
int ForEachWwivUser(const UserBaseSource& source, EachUser each) {
  std::string reason;
  std::unique_ptr<UserBase> base = OpenUserBase(source, reason);
  if (!base) {
    std::cerr << "userlist: " << reason << "\n";
    return ExitIo;
  }
  reading = source;
  BaseUser user;
  while (base->Next(user)) each(user);
  if (!base->Fault().empty()) {
    std::cerr << "userlist: " << source.Path << " stopped early: " << base->Fault() << "\n";
    return ExitIo;
  }
  return ExitOk;
}

int ListWwivUsers(const UserBaseSource& source) {
  out << "record  user#  name | real name | address | phone\n";
  std::size_t users = 0;
  const int code = ForEachWwivUser(source, [&](const BaseUser& user) {
    char head[32];
    std::snprintf(head, sizeof head, "%6ld %6ld  ", static_cast<long>(user.UserNumber),
                  static_cast<long>(user.UserNumber));
    out << head << Escape(std::string(user.Name)) << " | " << Escape(std::string(user.RealName)) << " | "
        << Escape(std::string(user.Address)) << " | " << Escape(std::string(user.Phone)) << "\n";
    ++users;
  });
  out << users << " users\n";
  return code;
}

int ShowWwivUser(const UserBaseSource& source, long n) {
  bool found = false;
  std::size_t users = 0;
  const int code = ForEachWwivUser(source, [&](const BaseUser& user) {
    ++users;
    if (found || user.UserNumber != n) return;
    found = true;
    const std::size_t start = static_cast<std::size_t>(n) * WwivRecordSize;
    out << "record " << n << ", bytes " << start << " to " << start + WwivRecordSize - 1 << "\n";
    out << "  user number  " << user.UserNumber << "\n";
    const std::pair<const char*, std::string_view> fields[] = {
        {"name", user.Name},   {"real name", user.RealName}, {"address", user.Address},
        {"phone", user.Phone}, {"city", user.Location},      {"e-mail", user.Email},
        {"ip", user.Ip}};
    for (const auto& [label, text] : fields) {
      char head[24];
      std::snprintf(head, sizeof head, "  %-11s  ", label);
      out << head << "\"" << Escape(std::string(text)) << "\"\n";
    }
  });
  if (code != ExitOk) return code;
  if (!found) {
    std::cerr << "userlist: " << source.Path << " has " << users << " users; there is no user " << n << "\n";
    return ExitIo;
  }
  return ExitOk;
}

int ListRecords(const std::string& path) {
  if (UserBaseSource wwiv; ReadAsWwiv(path, wwiv)) return ListWwivUsers(wwiv);
  std::vector<Record> records;
  ListState state = ReadList(path, records);
  if (state == ListState::Unreadable) return ExitIo;
  out << "record  user#  name | real name | address | phone\n";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    char head[32];
    std::snprintf(head, sizeof head, "%6zu %6d  ", i + 1, GetUserNumber(r));
    out << head << Escape(GetText(r, user_record::Name)) << " | " << Escape(GetText(r, user_record::RealName)) << " | "
        << Escape(GetText(r, user_record::Address)) << " | " << Escape(GetText(r, user_record::Phone)) << "\n";
  }
  out << records.size() << " records\n";
  return state == ListState::Whole ? ExitOk : ExitIo;
}

int ShowRecord(const std::string& path, const std::string& which) {
  char* end = nullptr;
  errno = 0;
  long n = std::strtol(which.c_str(), &end, 10);
  if (which.empty() || *end != '\0' || errno != 0 || n < 1) return UsageError("N must be a record number from 1 on");

  if (UserBaseSource wwiv; ReadAsWwiv(path, wwiv)) return ShowWwivUser(wwiv, n);
  std::vector<Record> records;
  ListState state = ReadList(path, records);
  if (state == ListState::Unreadable) return ExitIo;
  if (static_cast<std::size_t>(n) > records.size()) {
    std::cerr << "userlist: " << path << " has " << records.size() << " records; there is no record " << n << "\n";
    return ExitIo;
  }
  const Record& r = records[static_cast<std::size_t>(n - 1)];
  std::size_t start = static_cast<std::size_t>(n - 1) * RecordSize;
  out << "record " << n << " of " << records.size() << ", bytes " << start << " to " << start + RecordSize - 1 << "\n";
  out << "  user number  " << GetUserNumber(r);
  if (GetUserNumber(r) != n) out << "   (not " << n << ": the name test would read another record)";
  out << "\n";
  for (const Field& field : user_record::TextFields) {
    unsigned length = 0;
    std::string text = GetText(r, field, &length);
    char head[48];
    std::snprintf(head, sizeof head, "  %-11s  offset %3zu, %3u of %3zu: ", std::string(field.Label).c_str(),
                  field.Offset, length, field.MaxLength());
    out << head << "\"" << Escape(text) << "\"";
    if (length > field.MaxLength()) out << "   (length byte beyond the room; cut)";
    out << "\n";
  }
  std::size_t unused_set = 0;
  for (std::size_t i = UnusedOffset; i < RecordSize; ++i) unused_set += r[i] != 0;
  out << "  unused bytes " << UnusedOffset << " to " << RecordSize - 1 << ": "
      << (unused_set == 0 ? std::string("all zero") : std::to_string(unused_set) + " not zero") << "\n";
  return state == ListState::Whole ? ExitOk : ExitIo;
}

int ImportList(const std::string& format, const std::string& source_path, const std::string& output_path) {
  UserBaseSource source;
  std::string reason;
  if (!ParseUserBaseSetting(format + ":" + source_path, source, reason) || source.Format == UserBaseFormat::UserLst)
    return UsageError("FORMAT must be synchronet, envy, enigma or wwiv");
  ImportSummary summary;
  if (!ImportUserList(source, output_path, summary, reason)) {
    std::cerr << "userlist: " << reason << "\n";
    return ExitIo;
  }
  out << output_path << ": " << summary.Users << " users from " << FormatName(source.Format) << " " << source_path
      << ", " << summary.BlankRecords << " blank records for unused numbers\n";
  if (!summary.Fields.Phone || !summary.Fields.Address) {
    const std::string name(FormatName(source.Format));
    std::cerr << "userlist: warning: " << name
              << " keeps no phone numbers and no street addresses, so every imported user has empty\n"
                 "  phone and address fields. In a user.lst empty fields match each other: the door would\n"
                 "  report every user as a duplicate phone number and address of every other. Let the door\n"
                 "  read the base live instead, which skips those two checks and says so once per run:\n"
                 "    MIRABEX_USERS="
              << name << ":" << source_path << "\n";
  }
  return ExitOk;
}

// --- duplicates ------------------------------------------------------------

constexpr int ExitNoGroup = 0;
constexpr int ExitGroups = 1;
constexpr int ExitTrouble = 2;

int DuplicatesError(const std::string& what) {
  std::cerr << "userlist: " << what << "\n";
  return ExitTrouble;
}

// Progress on standard error while it is a terminal, one line rewritten.
void ShowProgress(std::string_view phase, std::size_t users) {
  progress_shown = true;
  std::string line = "\r\x1B[K" + std::string(phase);
  if (phase == "reading") line += " " + std::to_string(users) + " users";
  std::cerr << line << std::flush;
}

// The fields not compared, as one line: "phone and address checks".
std::string ChecksNamed(const std::vector<std::string>& fields) {
  std::string text;
  for (std::size_t i = 0; i < fields.size(); ++i)
    text += (i == 0 ? "" : i + 1 == fields.size() ? " and " : ", ") + fields[i];
  return text + (fields.size() > 1 ? " checks" : " check");
}

// What a Synchronet board asks its new users, from main.ini in its control
// directory; everything, when `control` is empty or the file says nothing
// (a file that cannot be used is named on standard error).
FieldsAsked AskedByTheBoard(const std::string& control, std::string& why) {
  if (control.empty()) return FieldsAsked{};
  std::string problem;
  const SynchronetQuestions questions = SynchronetQuestionsIn(control, problem);
  if (!problem.empty())
    std::cerr << "userlist: SBBSCTRL=" << control << ": " << problem << "; every field is compared\n";
  if (!questions.Known) return FieldsAsked{};
  const FieldsAsked asked{questions.Asks(synchronet_question::RealName), questions.Asks(synchronet_question::Phone),
                          questions.Asks(synchronet_question::Address)};
  // The questions as the board's words for them: "real name, phone number
  // or street address".
  std::vector<std::string> nouns;
  if (!asked.RealName) nouns.emplace_back("real name");
  if (!asked.Phone) nouns.emplace_back("phone number");
  if (!asked.Address) nouns.emplace_back("street address");
  char bits[16];
  std::snprintf(bits, sizeof bits, "0x%x", static_cast<unsigned>(questions.Bits));
  why = "the board asks no ";
  for (std::size_t i = 0; i < nouns.size(); ++i)
    why += (i == 0 ? "" : i + 1 == nouns.size() ? " or " : ", ") + nouns[i];
  why += " (SBBSCTRL=" + control + ": questions=" + bits + ")";
  if (!asked.Address) why += ", and its address field may hold a survey answer";
  return asked;
}

// Synchronet's control directory when SBBSCTRL names none: the ctrl/
// beside the data directory that holds user/user.tab, when it holds
// main.ini (standard error says so); else none.
std::string ControlBesideTheData(const std::string& base_path) {
  namespace fs = std::filesystem;
  std::error_code error;
  // "." and ".." as typed ("./user/user.tab" in the data directory) taken
  // out first: "data/." is no directory beside the control directory.
  const fs::path base = fs::absolute(base_path, error).lexically_normal();
  if (error || base.parent_path().filename() != "user") return "";
  const fs::path data = base.parent_path().parent_path();
  const fs::path control = data.parent_path() / "ctrl";
  if (!fs::is_regular_file(control / "main.ini", error)) return "";
  std::cerr << "userlist: SBBSCTRL unset: using " << control.string() << ", the control directory beside "
            << data.string() << "\n";
  return control.string();
}

// The command line of `duplicates`.
struct DuplicatesCommand {
  std::string BaseValue;  // FORMAT:PATH
  std::string ChecksList;
  bool Json = false;
  bool OneUser = false;
  std::int32_t UserNumber = 0;
  std::string Control;  // Synchronet's ctrl/ directory
};

// False, with the error's words, when the command line is wrong.
bool ParseDuplicatesCommand(const std::vector<std::string>& args, DuplicatesCommand& command, std::string& error) {
  // As the door takes it: the argument over the environment.
  const char* control_env = std::getenv("SBBSCTRL");
  command.Control = control_env ? control_env : "";
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i].starts_with("SBBSCTRL=")) {
      command.Control = args[i].substr(9);
    } else if (args[i] == "--json") {
      command.Json = true;
    } else if (args[i] == "--checks" && i + 1 < args.size()) {
      command.ChecksList = args[++i];
    } else if (args[i].starts_with("--checks=")) {
      command.ChecksList = args[i].substr(9);
    } else if ((args[i] == "--user" && i + 1 < args.size()) || args[i].starts_with("--user=")) {
      const std::string number = args[i] == "--user" ? args[++i] : args[i].substr(7);
      char* end = nullptr;
      errno = 0;
      const long value = std::strtol(number.c_str(), &end, 10);
      if (number.empty() || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX) {
        error = "--user " + Escape(number) + ": not a user number";
        return false;
      }
      command.OneUser = true;
      command.UserNumber = static_cast<std::int32_t>(value);
    } else if (command.BaseValue.empty() && !args[i].starts_with("--")) {
      command.BaseValue = args[i];
    } else {
      error = "duplicates: unexpected \"" + Escape(args[i]) + "\"\n\n" + Usage();
      return false;
    }
  }
  if (command.BaseValue.empty()) {
    error = "duplicates: no FORMAT:PATH\n\n" + Usage();
    return false;
  }
  return true;
}

// The checks the search did not make, and why, on standard error.
void TellChecksNotMade(const DuplicateReport& report, UserBaseFormat format, const std::string& not_asked_why) {
  if (!report.Skipped.empty())
    std::cerr << "userlist: " << ChecksNamed(report.Skipped) << " skipped: the user base (" << FormatName(format)
              << ") keeps no such field\n";
  if (!report.NotAsked.empty())
    std::cerr << "userlist: " << ChecksNamed(report.NotAsked) << " skipped: " << not_asked_why << "\n";
}

// Whether the base gave a user numbered `number`.
bool HasUser(const DuplicateReport& report, std::int32_t number) {
  if (!report.Names) return false;
  for (std::size_t user = 0; user < report.Names->Size(); ++user)
    if (report.Names->Member(static_cast<std::uint32_t>(user)).Number == number) return true;
  return false;
}

int FindDuplicates(const std::vector<std::string>& args) {
  DuplicatesCommand command;
  std::string reason;
  if (!ParseDuplicatesCommand(args, command, reason)) return DuplicatesError(reason);
  UserBaseSource source;
  if (!ParseUserBaseSetting(command.BaseValue, source, reason))
    return DuplicatesError(command.BaseValue + ": " + reason);
  // WWIV's own user.lst, named as userlst:, is read as the door reads it.
  const std::string named_path = source.Path;
  if (TakeWwivLayout(source))
    std::cerr << "userlist: " << named_path << " is in WWIV's layout (1024-byte records): read as wwiv:" << source.Path
              << "\n";
  // The names as the board keeps them (UTF-8 on Envy and ENiGMA).
  source.Charset = DefaultCharsetOf(source.Format);
  ExtraCheckSet checks;
  if (!ParseExtraChecks(command.ChecksList, checks, reason))
    return DuplicatesError("--checks " + command.ChecksList + ": " + reason);
  std::unique_ptr<UserBase> base = OpenUserBase(source, reason);
  if (!base) return DuplicatesError(reason);
  reading = source;
  std::string control = command.Control;
  if (source.Format == UserBaseFormat::Synchronet && control.empty()) control = ControlBesideTheData(source.Path);

  std::string not_asked_why;
  const FieldsAsked asked =
      source.Format == UserBaseFormat::Synchronet ? AskedByTheBoard(control, not_asked_why) : FieldsAsked{};

  const bool terminal = isatty(STDERR_FILENO) == 1;
  DuplicateReport report =
      FindDuplicateGroups(*base, FieldsKept(source.Format), checks,
                          terminal ? DuplicateProgress(ShowProgress) : DuplicateProgress(), asked, source.Charset);
  if (terminal) std::cerr << "\r\x1B[K" << std::flush;
  progress_shown = false;
  if (command.OneUser) {
    // A number no user read has (mistyped, or a deleted user's) is said so,
    // never shown as an account with no links.
    if (base->Fault().empty() && !HasUser(report, command.UserNumber))
      return DuplicatesError(command.BaseValue + ": no user " + std::to_string(command.UserNumber) + " among its " +
                             std::to_string(report.Users) + " users");
    report = LinksOfUser(report, command.UserNumber);
  }
  TellChecksNotMade(report, source.Format, not_asked_why);
  const ReportOutput write = [](std::string_view piece) { out << piece; };
  if (command.Json) {
    WriteDuplicateReportJson(report, write);
  } else {
    WriteDuplicateReportText(report, write);
  }
  if (!base->Fault().empty()) return DuplicatesError(command.BaseValue + " stopped early: " + base->Fault());
  return report.Groups.empty() && report.Pairs.empty() ? ExitNoGroup : ExitGroups;
}

std::vector<std::string> arguments;

int RunCommand(const std::vector<std::string>& args) {
  if (args.empty()) return UsageError("no command");
  const std::string& command = args[0];
  if (command == "make" && args.size() == 3) return MakeList(args[1], args[2]);
  if (command == "list" && args.size() == 2) return ListRecords(args[1]);
  if (command == "show" && args.size() == 3) return ShowRecord(args[1], args[2]);
  if (command == "import" && args.size() == 4) return ImportList(args[1], args[2], args[3]);
  if (command == "duplicates") return FindDuplicates(args);
  if (command == "-h" || command == "--help" || command == "help") {
    out << Usage();
    return ExitOk;
  }
  if (command == "make" || command == "list" || command == "show" || command == "import")
    return UsageError("wrong number of arguments");
  return UsageError(("unknown command \"" + Escape(command) + "\"").c_str());
}

// A read of a base that ended the run with a run-time error (the user.lst
// reader stops at a partial record as the door does, with I/O error 100):
// exit 2, and why.
void ReadEnded() {
  if (!proc::ErrorAddr()) return;
  if (progress_shown) std::cerr << "\r\x1B[K";
  std::string why = "reading stopped with I/O error " + std::to_string(proc::ExitCode());
  struct stat file {};
  if (reading.Format == UserBaseFormat::UserLst && stat(reading.Path.c_str(), &file) == 0 &&
      file.st_size % static_cast<off_t>(RecordSize) != 0) {
    why = "ends in a partial record of " + std::to_string(file.st_size % static_cast<off_t>(RecordSize)) +
          " bytes after " + std::to_string(file.st_size / static_cast<off_t>(RecordSize)) + " whole records of " +
          std::to_string(RecordSize) + " (the door stops there with I/O error " + std::to_string(proc::ExitCode()) +
          ")";
  }
  std::cerr << "userlist: " << reading.Path << ": " << why << "\n";
  proc::EndProcess(ExitIo);
}

// The command's exit code; a base too large for the memory the tool may
// have is exit 2 with a word, never an abort (the room taken is given back
// as the command unwinds, and the list an import was writing removed).
int RunWithinMemory() {
  try {
    return RunCommand(arguments);
  } catch (const std::bad_alloc&) {
    if (progress_shown) std::cerr << "\r\x1B[K";
    progress_shown = false;
    std::cerr << "userlist: out of memory\n";
    return ExitIo;
  }
}

void Body() {
  StopOnSignals();
  proc::SetExitProcedure(ReadEnded);
  proc::EndProcess(Written(RunWithinMemory()));
}

}  // namespace

int main(int argc, char** argv) {
  arguments.assign(argv + 1, argv + argc);
  return proc::RunProgram(Body);
}
