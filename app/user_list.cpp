#include "app/user_list.h"

#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/caller_sees.h"
#include "app/check_run.h"
#include "app/checks/extra_checks.h"
#include "app/door_log.h"
#include "app/message_file.h"
#include "app/notify/run_lines.h"
#include "app/record_text.h"
#include "app/run_output.h"
#include "app/user_base/name_compare.h"
#include "app/user_base/new_user_lookup.h"
#include "app/user_base/new_user_number.h"
#include "app/user_base/synchronet_questions.h"
#include "app/user_base/user_base.h"
#include "app/user_base/user_lst_base.h"
#include "kit/common/colours.h"
#include "kit/common/exit_codes.h"
#include "kit/common/file_checks.h"
#include "kit/common/text.h"
#include "kit/session/node_use.h"
#include "kit/session/session_state.h"
#include "kit/terminal/output.h"
#include "platform/dos/ascii.h"
#include "platform/dos/errors.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "platform/dos/settings.h"
#include "platform/process/termination.h"

NewUserData NewUser;

namespace {

constexpr const char* UserBaseSetting = "MIRABEX_USERS";

// The user base of this run, as the setting names it.
struct ChosenBase {
  UserBaseSource Source;
  bool Named = false;  // by MIRABEX_USERS or SBBSDATA, not the configuration's user.lst
  bool FromSbbsData = false;
  std::string Value;  // the setting's value, when named
  std::string Fault;  // why the value names no base
};

ChosenBase ChooseBase() {
  ChosenBase chosen;
  const char* value = std::getenv(UserBaseSetting);
  chosen.Named = value != nullptr && *value != '\0';
  if (chosen.Named) chosen.Value = value;
  if (!UserBaseFromEnvironment(UserListName().View(), chosen.Source, chosen.Fault))
    chosen.Fault = std::string(UserBaseSetting) + ": " + chosen.Fault;
  // On Synchronet, which sets SBBSDATA for every door and keeps no
  // user.lst, the board's own base when the configuration's list is not
  // there.
  const std::string_view data = dos::SettingValue("SBBSDATA");
  if (!chosen.Named && !data.empty() && !FileExists(chosen.Source.Path)) {
    chosen.Source = UserBaseSource{UserBaseFormat::Synchronet,
                                   std::string(data) + (data.back() == '/' ? "" : "/") + "user/user.tab"};
    chosen.Named = chosen.FromSbbsData = true;
    chosen.Value = "synchronet:" + chosen.Source.Path;
  }
  return chosen;
}

// The run notes a base that cannot be read, so the sysop learns the new
// user was not checked, with the reason.
void NoteUnreadable(std::string_view reason) {
  Check.UserListUnreadable = true;
  Check.UserListFault = reason;
}

// The base as the sysop's lines name it. A long value is cut to its first
// characters, so that the rest of a line stays.
std::string BaseNameOf(const ChosenBase& chosen) {
  if (!chosen.Named) return UserListName().Str();
  constexpr std::size_t LongestValue = 100;
  std::string value = chosen.Value;
  if (value.size() > LongestValue) value = value.substr(0, LongestValue - 3) + "...";
  return value;
}

std::unique_ptr<UserBase> OpenChosen(const ChosenBase& chosen) {
  std::string reason = chosen.Fault;
  std::unique_ptr<UserBase> base;
  if (reason.empty()) base = OpenUserBase(chosen.Source, reason);
  if (!base) NoteUnreadable(reason);
  return base;
}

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

Text255 SysopFindingLine(std::string_view sysop_text, const BaseUser& user) {
  return Cat({NameCase(Session.UserName), sysop_text, NumberText(user.UserNumber), " & User#",
              NumberText(NewUser.NewUserNumber)});
}

void ReportDuplicate(const DuplicateKind& kind, const BaseUser& user, CallerSees sees) {
  dos::TextFile message;
  ReopenMessageFile(message);
  WriteRunLine(message, SysopFindingLine(kind.SysopText, user));
  if (sees != CallerSees::Nothing) {
    const Text255 other = sees == CallerSees::Names ? Cat({" ", ShownRecordText(user.Name)}) : Text255();
    ColourLine(kind.CallerColour, Cat({kind.CallerText, NumberText(user.UserNumber), other}));
    ColourLine(colour::LightMagenta, Cat({"Informing ", NameCase(Session.SysopName)}));
    WriteNewLine();
    Check.CallerToldFinding = true;
  }
  message.Close();
  Check.FindingReported = true;
  ++Check.FindingCount;
}

// A finding of an extra check: the sysop's line alone.
void ReportExtraFinding(const ExtraCheckInfo& check, const BaseUser& user) {
  AppendMessageLine(SysopFindingLine(check.SysopText, user));
  ++Check.SysopOnlyFindings;
  ++Check.FindingCount;
}

// --- The checks a base cannot make ----------------------------------------

// Why a duplicate check is skipped.
enum class SkipReason {
  None,
  NotKept,   // the base keeps no such field for anyone
  NotAsked,  // the board does not ask new users for it
  NotGiven,  // on a board's own base: the new user's field is empty
};

struct DuplicateCheck {
  std::string_view Label;     // "real name"
  std::string_view Singular;  // "real name"
  std::string_view Plural;    // "real names"
  std::string_view Question;  // "real name", as the board asks it
  SkipReason Skip = SkipReason::None;
};

// Texts joined by ", " and, before the last, `last_joint`.
std::string Joined(const std::vector<std::string_view>& texts, std::string_view last_joint) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += i + 1 == texts.size() ? last_joint : std::string_view(", ");
    out += texts[i];
  }
  return out;
}

// "Phone and address checks skipped: the user base (envy) keeps no phone
// numbers or addresses", and the like for every reason there is; empty when
// no check is skipped.
std::string SkippedChecksText(std::span<const DuplicateCheck> checks, UserBaseFormat format) {
  std::string text;
  for (SkipReason reason : {SkipReason::NotKept, SkipReason::NotAsked, SkipReason::NotGiven}) {
    std::vector<std::string_view> labels, nouns;
    bool address = false;
    for (const DuplicateCheck& check : checks) {
      if (check.Skip != reason) continue;
      labels.push_back(check.Label);
      nouns.push_back(reason == SkipReason::NotKept    ? check.Plural
                      : reason == SkipReason::NotAsked ? check.Question
                                                       : check.Singular);
      address = address || check.Label == "address";
    }
    if (labels.empty()) continue;
    if (!text.empty()) text += "; ";
    text += Joined(labels, " and ") + (labels.size() > 1 ? " checks skipped: " : " check skipped: ");
    const std::string base = "the user base (" + std::string(FormatName(format)) + ")";
    if (reason == SkipReason::NotAsked) {
      text += "the board asks no " + Joined(nouns, " or ");
      if (address) text += ", and its address field may hold a survey answer";
      continue;
    }
    text += reason == SkipReason::NotKept ? base + " keeps no " + Joined(nouns, " or ")
                                          : "the new user's record in " + base + " holds no " + Joined(nouns, " or ");
  }
  if (!text.empty()) text[0] = dos::UpCase(text[0]);
  return text;
}

// A field the base does not keep is never compared: every user would match
// every other. On a board's own base an empty field of the new user is not
// compared either (the board did not ask for it, or the user gave none); in
// a user.lst empty fields match each other.
SkipReason SkipFor(bool kept, bool board_base, std::string_view new_value, bool asked = true) {
  if (!kept) return SkipReason::NotKept;
  if (!asked) return SkipReason::NotAsked;
  if (board_base && new_value.empty()) return SkipReason::NotGiven;
  return SkipReason::None;
}

bool AllowedNameCharacter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
}

void ReportIllegalCharacter() {
  ColourLine(colour::LightMagenta, "You used illegal charactors in your User Name!");
  ColourLine(colour::LightMagenta, "Only the letters A through Z and numbers 0 to 9 are allowed");
  dos::TextFile message;
  ReopenMessageFile(message);
  WriteRunLine(message, Cat({NameCase(Session.UserName), " - Illegal Charactors in Username."}));
  WriteNewLine();
  message.Close();
  Check.FindingReported = true;
  Check.IllegalNameFound = true;
  Check.CallerToldFinding = true;
  ++Check.FindingCount;
}

}  // namespace

void FindNewUser() {
  NewUser = NewUserData{};
  Check.UserListUnreadable = false;
  Check.UserListFault.Clear();
  const ChosenBase chosen = ChooseBase();
  // Read in every run, so that a bad value is named; a user.lst is never
  // searched by number.
  WantedNumber wanted = NewUserNumberWanted();
  if (chosen.Source.Format == UserBaseFormat::UserLst) wanted = WantedNumber{};
  if (chosen.FromSbbsData) {
    const dos::HostPath list = dos::Resolve(UserListName().View());
    WriteDoorLogLine("User base " + chosen.Value + " (SBBSDATA; there is no " +
                     (list.error == 0 ? list.path : UserListName().Str()) + ")");
  }
  std::unique_ptr<UserBase> base = OpenChosen(chosen);
  if (!base) return;

  const std::string_view key = Session.UserLastName == "." ? Session.UserFirstName.View() : Session.UserName.View();
  FoundUser found;
  NumberCheck number_check;
  const bool have = FindNewUserInBase(*base, chosen.Source.Format, key, wanted.Number, found, number_check);
  if (const std::string untrusted = UntrustedNumberText(wanted, number_check, FormatName(chosen.Source.Format));
      !untrusted.empty())
    AppendMessageLine(Cat({NameCase(Session.UserName), " - ", untrusted}));
  if (have) {
    NewUser.NewName = found.Name;
    NewUser.NewRealName = found.RealName;
    NewUser.NewAddress = found.Address;
    NewUser.NewPhone = found.Phone;
    NewUser.NewEmail = found.Email;
    NewUser.NewIp = found.Ip;
    NewUser.NewUserNumber = found.UserNumber;
    return;
  }
  // A pass that stopped early has not shown the caller is not there.
  if (!base->Fault().empty()) {
    NoteUnreadable("stopped early: " + base->Fault());
    return;
  }
  base.reset();
  ColourLine(colour::LightRed, "Um.. you're not in the userfile");
  NoteNotInBase(BaseNameOf(chosen));
  // A check for the sysop only goes on with the run; any other run ends
  // here, so the door is given free again.
  if (Check.SysopOnly) return;
  ReleaseInUse();
  proc::EndProcess(exit_code::Normal);
}

void CheckDuplicates() {
  Check.FindingReported = false;
  Check.CallerToldFinding = false;
  Check.SysopOnlyFindings = 0;
  // A base that could not be read in FindNewUser gave no new user whose
  // fields could be compared.
  if (Check.UserListUnreadable) return;
  const ChosenBase chosen = ChooseBase();
  std::unique_ptr<UserBase> base = OpenChosen(chosen);
  if (!base) return;

  const UserBaseFormat format = chosen.Source.Format;
  const UserBaseFields kept = FieldsKept(format);
  const bool board_base = format != UserBaseFormat::UserLst;
  ExtraCheckSet extra = ExtraChecksFromEnvironment();
  // What a Synchronet board does not ask is not compared.
  const SynchronetQuestions asked =
      format == UserBaseFormat::Synchronet ? SynchronetQuestionsOfTheBoard() : SynchronetQuestions{};
  std::vector<DuplicateCheck> checks = {
      {"real name", "real name", "real names", "real name",
       SkipFor(true, board_base, NewUser.NewRealName, asked.Asks(synchronet_question::RealName))},
      {"phone", "phone number", "phone numbers", "phone number",
       SkipFor(kept.Phone, board_base, NewUser.NewPhone, asked.Asks(synchronet_question::Phone))},
      {"address", "address", "addresses", "street address",
       SkipFor(kept.Address, board_base, NewUser.NewAddress, asked.Asks(synchronet_question::Address))},
  };
  // The extra checks of the phone and the address go with the checks of
  // their fields among the three; those of fields of their own are named
  // on their own. An empty field of the new user is never compared by them.
  if (checks[1].Skip != SkipReason::None) extra.Remove(ExtraCheck::Phone);
  if (checks[2].Skip != SkipReason::None) extra.Remove(ExtraCheck::Address);
  if (extra.Has(ExtraCheck::Email)) {
    checks.push_back({"e-mail", "e-mail address", "e-mail addresses", "e-mail address",
                      SkipFor(kept.Email, true, NewUser.NewEmail)});
    if (checks.back().Skip != SkipReason::None) extra.Remove(ExtraCheck::Email);
  }
  if (extra.Has(ExtraCheck::Ip)) {
    checks.push_back({"IP", "IP address", "IP addresses", "IP address", SkipFor(kept.Ip, true, NewUser.NewIp)});
    if (checks.back().Skip != SkipReason::None) extra.Remove(ExtraCheck::Ip);
  }
  // Once per run, before the findings.
  if (const std::string skipped = SkippedChecksText(checks, format); !skipped.empty())
    AppendMessageLine(Cat({NameCase(Session.UserName), " - ", skipped}));
  const bool test_real_name = checks[0].Skip == SkipReason::None;
  const bool test_phone = checks[1].Skip == SkipReason::None;
  const bool test_address = checks[2].Skip == SkipReason::None;
  const CallerSees sees = CallerSeesFromEnvironment();
  BaseUser new_user;
  new_user.Name = NewUser.NewName.View();
  new_user.RealName = NewUser.NewRealName.View();
  new_user.Address = NewUser.NewAddress.View();
  new_user.Phone = NewUser.NewPhone.View();
  new_user.Email = NewUser.NewEmail;
  new_user.Ip = NewUser.NewIp;
  ExtraMatcher matcher(extra, new_user);

  const Text255 real_name = NameCase(NewUser.NewRealName);
  const Text255 phone = NameCase(NewUser.NewPhone);
  const Text255 address = NameCase(NewUser.NewAddress);
  for (std::span<const BaseUser> block = base->NextBlock(); !block.empty(); block = base->NextBlock()) {
    for (const BaseUser& user : block) {
      // The user-number test keeps the new user's own record out.
      if (user.UserNumber == NewUser.NewUserNumber) continue;
      const bool same_real_name = test_real_name && SameName(user.RealName, real_name);
      const bool same_phone = test_phone && SameName(user.Phone, phone);
      const bool same_address = test_address && SameName(user.Address, address);
      if (same_real_name) ReportDuplicate(RealNameDuplicate, user, sees);
      if (same_phone) ReportDuplicate(PhoneDuplicate, user, sees);
      if (same_address) ReportDuplicate(AddressDuplicate, user, sees);
      if (extra.Empty()) continue;
      const ExtraCheckSet found = StillToReport(matcher.Match(user), same_real_name, same_phone, same_address);
      if (found.Empty()) continue;
      for (const ExtraCheckInfo& check : ExtraChecks)
        if (found.Has(check.Check)) ReportExtraFinding(check, user);
    }
  }
  if (!base->Fault().empty()) NoteUnreadable("stopped early: " + base->Fault());
}

void CheckNameCharacters() {
  Check.IllegalNameFound = false;
  ColourLine(colour::LightMagenta, "Checking for Illegal ASCII charactors in your name.");
  const ChosenBase chosen = ChooseBase();
  Text255 name;
  if (chosen.Source.Format == UserBaseFormat::UserLst && chosen.Fault.empty()) {
    std::string reason;
    std::unique_ptr<UserLstBase> list = OpenUserLstBase(chosen.Source.Path, reason);
    if (!list) {
      NoteUnreadable(reason);
      return;
    }
    // User number n is kept as record n - 1; a number below 1 designates no
    // record, and reading it fails as a read past the end does.
    if (NewUser.NewUserNumber < 1) proc::IoCheck(dos::ReadPastEnd);
    BaseUser user;
    list->ReadAt(static_cast<std::uint32_t>(NewUser.NewUserNumber - 1), user);
    name = user.Name;
  } else {
    // A board's own base gave the new user's record to FindNewUser; a base
    // that could not be read there gave no name, and an empty name is
    // never illegal.
    name = NewUser.NewName;
  }
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (!AllowedNameCharacter(static_cast<unsigned char>(name[i]))) ReportIllegalCharacter();
  }
}

Text255 UserBaseName() { return BaseNameOf(ChooseBase()); }

Text255 UnreadableListLine(std::string_view cased_name, std::string_view stamp) {
  const ChosenBase chosen = ChooseBase();
  if (!chosen.Named)
    return Cat({"User list ", UserListName(), " could not be read: new user ", cased_name, " not checked", stamp});
  // The reason is cut to what is left after the base's name, so that the
  // new user's name and the time stay on the line.
  const std::string value = BaseNameOf(chosen);
  const std::string head = "User list " + value + " could not be read (";
  const std::string tail = "): new user " + std::string(cased_name) + " not checked" + std::string(stamp);
  std::string_view reason = Check.UserListFault.View();
  const std::size_t room = head.size() + tail.size() < 255 ? 255 - head.size() - tail.size() : 0;
  if (reason.size() > room) reason = reason.substr(0, room);
  return Text255(head + std::string(reason) + tail);
}
