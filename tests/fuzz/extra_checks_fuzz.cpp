// MIRABEX_CHECKS on any list. A list is read the same twice over; a list
// with a word that is no check says so; the checks read, written back as
// their words, read back to the same checks; and "all" after any list is
// every check.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/checks/extra_checks.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string list(fuzz::Bytes(data, size));
  ExtraCheckSet checks;
  std::string reason;
  const bool known = ParseExtraChecks(list, checks, reason);
  fuzz::Require(known == reason.empty());

  ExtraCheckSet twice;
  std::string twice_reason;
  fuzz::Require(ParseExtraChecks(list + "," + list, twice, twice_reason) == known && twice == checks);

  std::string words;
  for (const ExtraCheckInfo& info : ExtraChecks) {
    if (checks.Has(info.Check)) words += (words.empty() ? "" : ",") + std::string(info.Word);
  }
  ExtraCheckSet again;
  std::string again_reason;
  fuzz::Require(ParseExtraChecks(words, again, again_reason) && again == checks);

  ExtraCheckSet all;
  std::string all_reason;
  ParseExtraChecks(list + ",all", all, all_reason);
  fuzz::Require(all == ExtraCheckSet::All());
  return 0;
}
