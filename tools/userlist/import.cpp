// `import`, and its warning for bases that keep no phones and addresses.
#include "tools/userlist/import.h"

#include <iostream>

#include "app/user_base/user_base.h"
#include "app/user_base/user_list_import.h"
#include "tools/userlist/exit_codes.h"
#include "tools/userlist/standard_output.h"
#include "tools/userlist/usage.h"

namespace userlist {

// Joins format and path into the FORMAT:PATH form that the base setting uses, has the library
// write the new list, then reports on standard output what was imported. A refused format counts
// as a usage error, a failed import as an I/O error with the library's reason.
int ImportList(const std::string& format, const std::string& source_path, const std::string& output_path) {
  UserBaseSource source;
  std::string reason;
  // A user.lst parses as a base as well, but is refused as a source here; the parser's own reason
  // gives way to the usage message.
  if (!ParseUserBaseSetting(format + ":" + source_path, source, reason) || source.Format == UserBaseFormat::UserLst)
    return UsageError("FORMAT must be synchronet, envy, enigma or wwiv");
  ImportSummary summary;
  if (!ImportUserList(source, output_path, summary, reason)) {
    std::cerr << "userlist: " << reason << "\n";
    return ExitIo;
  }
  out << output_path << ": " << summary.Users << " users from " << FormatName(source.Format) << " " << source_path
      << ", " << summary.BlankRecords << " blank records for unused numbers\n";
  // The list is already written by now, so this only warns and the exit code stays 0.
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

}  // namespace userlist
