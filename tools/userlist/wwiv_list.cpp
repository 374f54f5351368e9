// `list` and `show` of WWIV's own user.lst.
#include "tools/userlist/wwiv_list.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <string_view>
#include <utility>

#include "app/checks/board_names.h"
#include "app/user_base/user_list_text.h"
#include "app/user_base/wwiv_record.h"
#include "tools/userlist/exit_codes.h"
#include "tools/userlist/read_ended.h"
#include "tools/userlist/standard_output.h"

namespace userlist {
namespace {

using user_list_text::Escape;

// Each user of WWIV's base handed to `each` (user n is record n); exit 2
// when the base cannot be read to its end.
template <typename EachUser>
int ForEachWwivUser(const UserBaseSource& source, EachUser each) {
  // Filled in by OpenUserBase and printed when it returns no base.
  std::string reason;
  std::unique_ptr<UserBase> base = OpenUserBase(source, reason);
  if (!base) {
    std::cerr << "userlist: " << reason << "\n";
    return ExitIo;
  }
  // Set only once the base is open and before the first record is read.
  reading = source;
  // One object serves for every record, so `each` must copy whatever it keeps beyond its call.
  BaseUser user;
  while (base->Next(user)) each(user);
  // Next returns false at the end and at a fault alike; only Fault tells them apart. Users read
  // before the fault have already gone to `each`.
  if (!base->Fault().empty()) {
    std::cerr << "userlist: " << source.Path << " stopped early: " << base->Fault() << "\n";
    return ExitIo;
  }
  return ExitOk;
}

}  // namespace

// `source` is overwritten even when the answer is false.
bool ReadAsWwiv(const std::string& path, UserBaseSource& source) {
  source = UserBaseSource{UserBaseFormat::UserLst, path};
  if (!TakeWwivLayout(source)) return false;
  std::cerr << "userlist: " << path << " is in WWIV's layout (1024-byte records): read as wwiv:" << source.Path << "\n";
  // Looked up after TakeWwivLayout, so it follows the format the source has by then.
  source.Charset = DefaultCharsetOf(source.Format);
  return true;
}

int ListWwivUsers(const UserBaseSource& source) {
  out << "record  user#  name | real name | address | phone\n";
  std::size_t users = 0;
  const int code = ForEachWwivUser(source, [&](const BaseUser& user) {
    char head[32];
    // Both columns show the user number, since user n is record n.
    std::snprintf(head, sizeof head, "%6ld %6ld  ", static_cast<long>(user.UserNumber),
                  static_cast<long>(user.UserNumber));
    out << head << Escape(std::string(user.Name)) << " | " << Escape(std::string(user.RealName)) << " | "
        << Escape(std::string(user.Address)) << " | " << Escape(std::string(user.Phone)) << "\n";
    ++users;
  });
  // Printed after a failed read too, counting the users handed over until then; the returned code
  // tells the difference.
  out << users << " users\n";
  return code;
}

int ShowWwivUser(const UserBaseSource& source, long n) {
  bool found = false;
  std::size_t users = 0;
  const int code = ForEachWwivUser(source, [&](const BaseUser& user) {
    ++users;
    // Later users are still counted, and a repeated number is not printed twice.
    if (found || user.UserNumber != n) return;
    found = true;
    // Record 0 comes before user 1, so user 3 has bytes 3072 to 4095.
    const std::size_t start = static_cast<std::size_t>(n) * WwivRecordSize;
    out << "record " << n << ", bytes " << start << " to " << start + WwivRecordSize - 1 << "\n";
    out << "  user number  " << user.UserNumber << "\n";
    const std::pair<const char*, std::string_view> fields[] = {
        {"name", user.Name},   {"real name", user.RealName}, {"address", user.Address},
        {"phone", user.Phone}, {"city", user.Location},      {"e-mail", user.Email},
        {"ip", user.Ip}};
    for (const auto& [label, text] : fields) {
      char head[24];
      // Pads labels to the 11 characters of "user number" above, so the values line up.
      std::snprintf(head, sizeof head, "  %-11s  ", label);
      out << head << "\"" << Escape(std::string(text)) << "\"\n";
    }
  });
  // Checked first, because a read cut short cannot prove that user n is missing.
  if (code != ExitOk) return code;
  if (!found) {
    std::cerr << "userlist: " << source.Path << " has " << users << " users; there is no user " << n << "\n";
    return ExitIo;
  }
  return ExitOk;
}

}  // namespace userlist
