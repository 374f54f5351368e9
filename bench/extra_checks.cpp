// The extra checks' cost per user, apart from the system's reads of the
// list: the new user against 1 000 000 varied users (bench/user_list_file.h)
// held in memory and taken as the door takes them, a block of 112 records
// at a time copied out and decoded, then compared by the three checks of
// every run alone (BM_ThreeChecks) and with every extra check as well
// (BM_EveryExtraCheck, MIRABEX_CHECKS=all).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/checks/extra_checks.h"
#include "app/checks/name_compare.h"
#include "app/user_base/user_lst_base.h"
#include "kit/common/text.h"
#include "user_list_file.h"

namespace {

constexpr std::size_t Users = 1000000;

constexpr std::size_t BlockRecords = 112;

const std::vector<unsigned char>& Records() {
  static const std::vector<unsigned char> records = [] {
    std::vector<unsigned char> bytes(Users * UserRecordSize);
    for (std::size_t k = 0; k < Users; ++k) bench::FillVariedRecord(bytes.data() + k * UserRecordSize, k, Users);
    return bytes;
  }();
  return records;
}

BaseUser NewUser() {
  static std::vector<unsigned char> record(UserRecordSize);
  bench::FillVariedRecord(record.data(), Users - 1, Users);
  BaseUser user;
  DecodeUserLstRecord(record.data(), user);
  return user;
}

// Every user in blocks, as the door reads them; `check` returns the findings.
template <class Check>
int EveryUser(Check check) {
  static std::vector<unsigned char> block(BlockRecords * UserRecordSize);
  static std::vector<BaseUser> users(BlockRecords);
  const std::vector<unsigned char>& records = Records();
  int found = 0;
  for (std::size_t first = 0; first < Users; first += BlockRecords) {
    const std::size_t count = std::min(BlockRecords, Users - first);
    std::memcpy(block.data(), records.data() + first * UserRecordSize, count * UserRecordSize);
    for (std::size_t i = 0; i < count; ++i) DecodeUserLstRecord(block.data() + i * UserRecordSize, users[i]);
    for (std::size_t i = 0; i < count; ++i) found += check(users[i]);
  }
  return found;
}

void BM_ThreeChecks(benchmark::State& state) {
  Records();  // made before the measurement
  const BaseUser new_user = NewUser();
  const Text255 real_name = NameCase(new_user.RealName), phone = NameCase(new_user.Phone),
                address = NameCase(new_user.Address);
  auto three = [&](const BaseUser& user) {
    return SameName(user.RealName, real_name) + SameName(user.Phone, phone) + SameName(user.Address, address);
  };
  for (auto _ : state) benchmark::DoNotOptimize(EveryUser(three));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Users));
}

void BM_EveryExtraCheck(benchmark::State& state) {
  Records();
  const BaseUser new_user = NewUser();
  const Text255 real_name = NameCase(new_user.RealName), phone = NameCase(new_user.Phone),
                address = NameCase(new_user.Address);
  ExtraMatcher matcher(ExtraCheckSet::All(), new_user);
  auto all = [&](const BaseUser& user) {
    return SameName(user.RealName, real_name) + SameName(user.Phone, phone) + SameName(user.Address, address) +
           !matcher.Match(user).Empty();
  };
  for (auto _ : state) benchmark::DoNotOptimize(EveryUser(all));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Users));
}

}  // namespace

BENCHMARK(BM_ThreeChecks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EveryExtraCheck)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
