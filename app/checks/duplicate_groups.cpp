#include "app/checks/duplicate_groups.h"

#include <optional>

#include "app/checks/duplicate_grouping.h"
#include "app/checks/duplicate_links.h"
#include "app/checks/duplicate_users.h"
#include "app/checks/match_keys.h"
#include "app/checks/name_keys.h"
#include "app/checks/phone_ends.h"
#include "app/checks/similar_names.h"
#include "kit/common/text.h"

using namespace duplicates;

namespace {

// What a check compares: the names (always), or a field that is compared
// only where the base keeps it and the board asks it.
enum class Compares : std::uint8_t { Names, RealNames, Phone, Address, Email, Ip };

// A pass over every user that makes one check's links.
using LinkPass = void (*)(const UserStore& store, Found& found, dos::TextCharset charset);

// Users whose field, in the name case, is equal.
template <UserField Field>
void LinkCased(const UserStore& store, Found& found, LinkCheck check) {
  LinkEqualKeys(
      store, check, Field,
      [&store](std::uint32_t user, std::string& key) { key = NameCase(store.Field(user, Field)).Str(); }, found);
}

void LinkRealNames(const UserStore& store, Found& found, dos::TextCharset charset) {
  if (charset != dos::TextCharset::Utf8) return LinkCased<RealName>(store, found, LinkCheck::RealName);
  LinkEqualKeys(
      store, LinkCheck::RealName, RealName,
      [&store](std::uint32_t user, std::string& key) {
        key = dos::FoldedName(store.Field(user, RealName), dos::TextCharset::Utf8);
      },
      found);
}

void LinkPhones(const UserStore& store, Found& found, dos::TextCharset) {
  LinkCased<PhoneField>(store, found, LinkCheck::Phone);
}

void LinkAddresses(const UserStore& store, Found& found, dos::TextCharset) {
  LinkCased<AddressField>(store, found, LinkCheck::Address);
}

void LinkPhoneEnds(const UserStore& store, Found& found, dos::TextCharset) { LinkPhoneDigits(store, found); }

void LinkAddressKeys(const UserStore& store, Found& found, dos::TextCharset) {
  LinkEqualKeys(
      store, LinkCheck::ExtraAddress, AddressField,
      [&store](std::uint32_t user, std::string& key) { AddressKeyInto(store.Field(user, AddressField), key); }, found);
}

void LinkEmails(const UserStore& store, Found& found, dos::TextCharset) {
  LinkEqualKeys(
      store, LinkCheck::Email, EmailField,
      [&store](std::uint32_t user, std::string& key) { key = EmailKey(store.Field(user, EmailField)); }, found);
}

void LinkIps(const UserStore& store, Found& found, dos::TextCharset) {
  LinkEqualKeys(
      store, LinkCheck::Ip, IpField,
      [&store](std::uint32_t user, std::string& key) { key = IpKey(store.Field(user, IpField)); }, found);
}

// Every check that links users, in the order the search makes them: the
// extra check it is (none for the three of every run), the words of its
// links when it is one of the three, what it compares, the phase the
// progress names, and its pass. The name keys' two checks share one pass,
// made last, when the other fields are no longer kept.
struct LinkCheckRow {
  LinkCheck Check;
  std::optional<ExtraCheck> Extra;
  std::string_view Words;
  Compares What;
  std::string_view Phase;
  LinkPass Pass;
};

constexpr LinkCheckRow LinkCheckRows[LinkCheckCount] = {
    {LinkCheck::RealName, {}, "same real name", Compares::RealNames, "linking real names", LinkRealNames},
    {LinkCheck::Phone, {}, "same phone number", Compares::Phone, "linking phone numbers", LinkPhones},
    {LinkCheck::Address, {}, "same address", Compares::Address, "linking addresses", LinkAddresses},
    {LinkCheck::ExtraPhone, ExtraCheck::Phone, "", Compares::Phone, "linking phone digits", LinkPhoneEnds},
    {LinkCheck::ExtraAddress, ExtraCheck::Address, "", Compares::Address, "linking address keys", LinkAddressKeys},
    {LinkCheck::Email, ExtraCheck::Email, "", Compares::Email, "linking e-mail addresses", LinkEmails},
    {LinkCheck::Ip, ExtraCheck::Ip, "", Compares::Ip, "linking IP addresses", LinkIps},
    {LinkCheck::ExtraName, ExtraCheck::Name, "", Compares::Names, "linking names", nullptr},
    {LinkCheck::Similar, ExtraCheck::Similar, "", Compares::Names, "linking similar names", nullptr},
};

const LinkCheckRow& RowOf(LinkCheck check) {
  for (const LinkCheckRow& row : LinkCheckRows)
    if (row.Check == check) return row;
  return LinkCheckRows[0];
}

// Whether the search makes a check: an extra check asked for, of a field
// the base keeps and the board asks.
class ChecksMade {
 public:
  ChecksMade(UserBaseFields kept, FieldsAsked asked, ExtraCheckSet extra) : kept_(kept), asked_(asked), extra_(extra) {}
  bool Makes(LinkCheck check) const {
    const LinkCheckRow& row = RowOf(check);
    return (!row.Extra || extra_.Has(*row.Extra)) && Compared(row.What);
  }

 private:
  bool Compared(Compares what) const {
    switch (what) {
      case Compares::Names:
        return true;
      case Compares::RealNames:
        return asked_.RealName;
      case Compares::Phone:
        return kept_.Phone && asked_.Phone;
      case Compares::Address:
        return kept_.Address && asked_.Address;
      case Compares::Email:
        return kept_.Email;
      case Compares::Ip:
        return kept_.Ip;
    }
    return false;
  }

  UserBaseFields kept_;
  FieldsAsked asked_;
  ExtraCheckSet extra_;
};

// Every user of the base, kept for the search.
void ReadUsers(UserBase& base, UserStore& store, const DuplicateProgress& progress) {
  for (std::span<const BaseUser> block = base.NextBlock(); !block.empty(); block = base.NextBlock()) {
    for (const BaseUser& user : block) {
      store.Add(user);
      if (progress && store.Size() % 65536 == 0) progress("reading", store.Size());
    }
  }
  if (progress) progress("reading", store.Size());
}

// The checks not made: of the fields the base does not keep, and of those
// the board does not ask.
void NoteChecksNotMade(UserBaseFields kept, FieldsAsked asked, ExtraCheckSet extra, DuplicateReport& report) {
  if (!kept.Phone) report.Skipped.emplace_back("phone");
  if (!kept.Address) report.Skipped.emplace_back("address");
  if (extra.Has(ExtraCheck::Email) && !kept.Email) report.Skipped.emplace_back("e-mail");
  if (extra.Has(ExtraCheck::Ip) && !kept.Ip) report.Skipped.emplace_back("IP");
  if (!asked.RealName) report.NotAsked.emplace_back("real name");
  if (kept.Phone && !asked.Phone) report.NotAsked.emplace_back("phone");
  if (kept.Address && !asked.Address) report.NotAsked.emplace_back("address");
}

}  // namespace

std::string_view LinkWords(LinkCheck check) {
  const LinkCheckRow& row = RowOf(check);
  return row.Extra ? InfoOf(*row.Extra).Link : row.Words;
}

DuplicateReport FindDuplicateGroups(UserBase& base, UserBaseFields kept, ExtraCheckSet extra,
                                    const DuplicateProgress& progress, FieldsAsked asked, dos::TextCharset charset) {
  DuplicateReport report;
  report.Charset = charset;
  UserStore store;
  ReadUsers(base, store, progress);
  report.Users = store.Size();
  NoteChecksNotMade(kept, asked, extra, report);
  const ChecksMade made(kept, asked, extra);
  auto step = [&](std::string_view phase) {
    if (progress) progress(phase, store.Size());
  };
  Found found(store);
  for (const LinkCheckRow& row : LinkCheckRows) {
    if (!row.Pass || !made.Makes(row.Check)) continue;
    step(row.Phase);
    row.Pass(store, found, charset);
  }
  // The fields but the names are no longer needed: the name checks, the
  // largest, run without them.
  store.DropOtherFields();
  const bool name = made.Makes(LinkCheck::ExtraName), similar = made.Makes(LinkCheck::Similar);
  if (name || similar) {
    step(RowOf(name ? LinkCheck::ExtraName : LinkCheck::Similar).Phase);
    const SimilarKeys similar_keys = LinkNameKeys(store, name, similar, found);
    if (similar) {
      step(RowOf(LinkCheck::Similar).Phase);
      LinkSimilarNames(similar_keys, found);
    }
  }
  step("grouping");
  MakeGroups(store, found, report);
  return report;
}
