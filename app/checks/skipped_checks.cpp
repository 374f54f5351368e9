/*
 * Gives the reason a duplicate check is left out and words the sysop's line about it.
 * SkippedChecksText gathers the checks by the reason in their Skip and writes one clause for each
 * reason that has some, its lists strung together by Joined.
 */
#include "app/checks/skipped_checks.h"

#include <cstddef>
#include <vector>

#include "platform/dos/ascii.h"

namespace {

// Texts joined by ", " and, before the last, `last_joint`.
std::string Joined(const std::vector<std::string_view>& texts, std::string_view last_joint) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Three texts with " and " give "a, b and c"; two give "a and b", with no comma.
    if (i > 0) out += i + 1 == texts.size() ? last_joint : std::string_view(", ");
    out += texts[i];
  }
  return out;
}

}  // namespace

// The first reason that fits wins: a field that is not kept gives NotKept even when it is not
// asked either. Without `board_base` an empty value gives None, so the check is not skipped for
// it.
SkipReason SkipFor(bool kept, bool board_base, std::string_view new_value, bool asked) {
  if (!kept) return SkipReason::NotKept;
  if (!asked) return SkipReason::NotAsked;
  if (board_base && new_value.empty()) return SkipReason::NotGiven;
  return SkipReason::None;
}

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
  // Only the first clause gets a capital; those after "; " start small.
  if (!text.empty()) text[0] = dos::UpCase(text[0]);
  return text;
}
