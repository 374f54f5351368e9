#include "app/checks/duplicate_check.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/check_run.h"
#include "app/checks/board_names.h"
#include "app/checks/caller_sees.h"
#include "app/checks/extra_checks.h"
#include "app/checks/match_keys.h"
#include "app/checks/name_compare.h"
#include "app/checks/new_user.h"
#include "app/checks/skipped_checks.h"
#include "app/checks/sysop_lines.h"
#include "app/message_file.h"
#include "app/notify/run_lines.h"
#include "app/record_text.h"
#include "app/run_output.h"
#include "app/user_base/synchronet_questions.h"
#include "app/user_base/user_base.h"
#include "app/user_base_choice.h"
#include "kit/common/colours.h"
#include "kit/common/text.h"
#include "kit/session/session_state.h"
#include "platform/dos/files.h"

namespace {

struct DuplicateKind {
  std::string_view SysopText;
  std::string_view CallerText;
  std::uint8_t CallerColour;
};

constexpr DuplicateKind RealNameDuplicate{" - Duplicate REAL Name New User#", "You are already on here as User#",
                                          colour::LightRed};
constexpr DuplicateKind PhoneDuplicate{" - Duplicate Phone Number New User#", "You used the same phone number as User#",
                                       colour::Yellow};
constexpr DuplicateKind AddressDuplicate{" - Duplicate Address New User#", "You used the same address as User#",
                                         colour::White};

void ReportDuplicate(const DuplicateKind& kind, const BaseUser& user, CallerSees sees) {
  dos::TextFile message;
  ReopenMessageFile(message);
  WriteRunLine(message, FindingLine(kind.SysopText, user));
  // Counted once the line is the file's: a signal that ends the door while
  // the caller is told still has the line written, by the file's close.
  Check.FindingReported = true;
  ++Check.FindingCount;
  if (sees != CallerSees::Nothing) {
    const Text255 other = sees == CallerSees::Names ? Cat({" ", ShownRecordText(user.Name)}) : Text255();
    ColourLine(kind.CallerColour, Cat({kind.CallerText, NumberText(user.UserNumber), other}));
    ColourLine(colour::LightMagenta, Cat({"Informing ", NameCase(Session.SysopName)}));
    WriteNewLine();
    Check.CallerToldFinding = true;
  }
  message.Close();
}

// A finding of an extra check: the sysop's line alone.
void ReportExtraFinding(const ExtraCheckInfo& check, const BaseUser& user) {
  AppendMessageLine(FindingLine(check.SysopText, user));
  ++Check.SysopOnlyFindings;
  ++Check.FindingCount;
}

// The checks of this run, each with why it is not made, if it is not; the
// extra checks of the fields not compared are taken out of `extra`.
std::vector<DuplicateCheck> ChecksOfTheRun(UserBaseFormat format, ExtraCheckSet& extra) {
  const UserBaseFields kept = FieldsKept(format);
  const bool board_base = format != UserBaseFormat::UserLst;
  // What a Synchronet board does not ask is not compared.
  const SynchronetQuestions asked =
      format == UserBaseFormat::Synchronet ? SynchronetQuestionsOfTheBoard() : SynchronetQuestions{};
  std::vector<DuplicateCheck> checks = {
      {.Label = "real name",
       .Singular = "real name",
       .Plural = "real names",
       .Question = "real name",
       .Skip = SkipFor(true, board_base, NewUser.NewRealName, asked.Asks(synchronet_question::RealName))},
      {.Label = "phone",
       .Singular = "phone number",
       .Plural = "phone numbers",
       .Question = "phone number",
       .Skip = SkipFor(kept.Phone, board_base, NewUser.NewPhone, asked.Asks(synchronet_question::Phone))},
      {.Label = "address",
       .Singular = "address",
       .Plural = "addresses",
       .Question = "street address",
       .Skip = SkipFor(kept.Address, board_base, NewUser.NewAddress, asked.Asks(synchronet_question::Address))},
  };
  // The extra checks of the phone and the address go with the checks of
  // their fields among the three; those of fields of their own are named
  // on their own. An empty field of the new user is never compared by them.
  if (checks[1].Skip != SkipReason::None) extra.Remove(ExtraCheck::Phone);
  if (checks[2].Skip != SkipReason::None) extra.Remove(ExtraCheck::Address);
  if (extra.Has(ExtraCheck::Email)) {
    checks.push_back({.Label = "e-mail",
                      .Singular = "e-mail address",
                      .Plural = "e-mail addresses",
                      .Question = "e-mail address",
                      .Skip = SkipFor(kept.Email, true, NewUser.NewEmail)});
    if (checks.back().Skip != SkipReason::None) extra.Remove(ExtraCheck::Email);
  }
  if (extra.Has(ExtraCheck::Ip)) {
    // A loopback address (a local call, or a board behind a proxy) tells nobody apart.
    const bool loopback = !NewUser.NewIp.empty() && IpKey(NewUser.NewIp).empty();
    checks.push_back({.Label = "IP",
                      .Singular = loopback ? "IP address other than loopback" : "IP address",
                      .Plural = "IP addresses",
                      .Question = "IP address",
                      .Skip = SkipFor(kept.Ip, true, loopback ? std::string_view() : std::string_view(NewUser.NewIp))});
    if (checks.back().Skip != SkipReason::None) extra.Remove(ExtraCheck::Ip);
  }
  return checks;
}

// The new user's fields of the three checks, as every other user's are
// compared with them, and which of the three are made.
class ThreeChecks {
 public:
  ThreeChecks(const std::vector<DuplicateCheck>& checks, UserBaseFormat format)
      : real_name_made_(checks[0].Skip == SkipReason::None),
        phone_made_(checks[1].Skip == SkipReason::None),
        address_made_(checks[2].Skip == SkipReason::None),
        // A user.lst compares its bytes as the DOS boards did; a board's own
        // base compares names as the board's own text, case-blind for every
        // letter.
        board_letters_(format != UserBaseFormat::UserLst),
        charset_(Session.BoardCharset),
        folded_real_name_(dos::FoldedName(NewUser.NewRealName.View(), charset_)),
        real_name_(NameCase(NewUser.NewRealName)),
        phone_(NameCase(NewUser.NewPhone)),
        address_(NameCase(NewUser.NewAddress)) {}

  bool SameRealName(const BaseUser& user) const {
    return real_name_made_ && (board_letters_ ? SameFoldedName(user.RealName, charset_, folded_real_name_)
                                              : SameName(user.RealName, real_name_));
  }
  bool SamePhone(const BaseUser& user) const { return phone_made_ && SameName(user.Phone, phone_); }
  bool SameAddress(const BaseUser& user) const { return address_made_ && SameName(user.Address, address_); }

 private:
  bool real_name_made_, phone_made_, address_made_;
  bool board_letters_;
  dos::TextCharset charset_;
  std::string folded_real_name_;
  Text255 real_name_, phone_, address_;
};

// One user of the base against the new user: every finding reported.
void CompareWithNewUser(const BaseUser& user, const ThreeChecks& three, ExtraCheckSet extra, ExtraMatcher& matcher,
                        CallerSees sees) {
  const bool same_real_name = three.SameRealName(user);
  const bool same_phone = three.SamePhone(user);
  const bool same_address = three.SameAddress(user);
  if (same_real_name) ReportDuplicate(RealNameDuplicate, user, sees);
  if (same_phone) ReportDuplicate(PhoneDuplicate, user, sees);
  if (same_address) ReportDuplicate(AddressDuplicate, user, sees);
  if (extra.Empty()) return;
  const ExtraCheckSet found = StillToReport(matcher.Match(user), same_real_name, same_phone, same_address);
  if (found.Empty()) return;
  for (const ExtraCheckInfo& check : ExtraChecks)
    if (found.Has(check.Check)) ReportExtraFinding(check, user);
}

}  // namespace

void CheckDuplicates() {
  Check.FindingReported = false;
  Check.CallerToldFinding = false;
  Check.SysopOnlyFindings = 0;
  // A base that could not be read in FindNewUser gave no new user whose
  // fields could be compared.
  if (Check.UserListUnreadable) return;
  std::unique_ptr<UserBase> base = OpenRunBase();
  if (!base) return;

  const UserBaseFormat format = RunBase().Source.Format;
  ExtraCheckSet extra = ExtraChecksFromEnvironment();
  const std::vector<DuplicateCheck> checks = ChecksOfTheRun(format, extra);
  // Once per run, before the findings.
  if (const std::string skipped = SkippedChecksText(checks, format); !skipped.empty())
    AppendMessageLine(Cat({NameCase(Session.UserName), " - ", skipped}));
  const ThreeChecks three(checks, format);
  const CallerSees sees = CallerSeesFromEnvironment();
  const BaseUser new_user = AsBaseUser(NewUser);
  ExtraMatcher matcher(extra, new_user);
  for (std::span<const BaseUser> block = base->NextBlock(); !block.empty(); block = base->NextBlock()) {
    for (const BaseUser& user : block) {
      // The user-number test keeps the new user's own record out.
      if (user.UserNumber == NewUser.NewUserNumber) continue;
      CompareWithNewUser(user, three, extra, matcher, sees);
    }
  }
  if (!base->Fault().empty()) NoteBaseUnreadable("stopped early: " + base->Fault());
}
