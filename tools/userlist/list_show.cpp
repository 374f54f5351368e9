// `list` and `show`.
#include "tools/userlist/list_show.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "app/user_base/user_list_text.h"
#include "tools/userlist/exit_codes.h"
#include "tools/userlist/records.h"
#include "tools/userlist/standard_output.h"
#include "tools/userlist/usage.h"
#include "tools/userlist/wwiv_list.h"

namespace userlist {

using user_list_text::Escape;

// Prints a user.lst for reading, as a table or as one record field by field. Both commands first
// ask whether the file has WWIV's layout and hand it over if so, since cutting it into this tool's
// fixed-size records would give wrong fields. Otherwise ReadList loads the whole list into memory
// and the text fields go out through Escape.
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
  // A partial record at the end still lets the whole records before it be printed, but the exit
  // code is 2.
  return state == ListState::Whole ? ExitOk : ExitIo;
}

int ShowRecord(const std::string& path, const std::string& which) {
  char* end = nullptr;
  errno = 0;
  long n = std::strtol(which.c_str(), &end, 10);
  // The lower bound protects the index below: with 0, n - 1 would turn into a huge unsigned value
  // that the check against the list's size does not catch.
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
  // Records lie end to end, so record 3 starts at 2 * 585 = 1170 and its last byte is 1754.
  std::size_t start = static_cast<std::size_t>(n - 1) * RecordSize;
  out << "record " << n << " of " << records.size() << ", bytes " << start << " to " << start + RecordSize - 1 << "\n";
  out << "  user number  " << GetUserNumber(r);
  if (GetUserNumber(r) != n) out << "   (not " << n << ": the name test would read another record)";
  out << "\n";
  for (const Field& field : user_record::TextFields) {
    // Receives the stored length byte uncut, which is how a damaged length shows below although
    // the text itself is cut to the room.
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
  // Each comparison adds 0 or 1, so this counts the nonzero bytes up to the record's end.
  for (std::size_t i = UnusedOffset; i < RecordSize; ++i) unused_set += r[i] != 0;
  out << "  unused bytes " << UnusedOffset << " to " << RecordSize - 1 << ": "
      << (unused_set == 0 ? std::string("all zero") : std::to_string(unused_set) + " not zero") << "\n";
  return state == ListState::Whole ? ExitOk : ExitIo;
}

}  // namespace userlist
