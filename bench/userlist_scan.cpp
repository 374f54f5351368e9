// The user-list scan of the door against a plain read of the same file.
//
// For lists of 10 000, 100 000 and 1 000 000 records, with the new user's
// record last and no other record matching it, with the three checks alone
// and with every extra check (MIRABEX_CHECKS=all, or the list BENCH_CHECKS
// names), each iteration times:
//   - the door's FindNewUser (reads the list up to the last record),
//   - the door's CheckDuplicates (reads the whole list once),
//   - a plain sequential read() of the file through a 64 KiB buffer.
// The benchmark's own time is CheckDuplicates'; the counters give each
// part's time per pass in milliseconds, the ratios of the two checks to the
// plain read, and the process's peak resident size (ru_maxrss), which must
// not grow with the list.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/check_run.h"
#include "app/checks/duplicate_check.h"
#include "app/checks/illegal_characters.h"
#include "app/checks/new_user.h"
#include "app/user_base/user_record.h"
#include "bench_support.h"
#include "kit/session/session_state.h"
#include "platform/testing.h"
#include "user_list_file.h"

namespace {

// The session of a caller whose record is the list's last, in local mode,
// with a console that shows nothing.
void SetUpSession(const bench::ListFile& list) {
  console::ResetConsoleForTest(-1);
  SetSessionDefaults();
  Session.LocalMode = true;
  Session.UserName = "New Caller";
  Session.UserFirstName = "New";
  Session.UserLastName = "Caller";
  Session.SysopName = "Sysop";
  Check = CheckRunState{};
  Check.UserListDir = list.Dir() + "/";
  Check.MessageFileName = list.Dir() + "/user1.msg";
  // The run has made the message file before the checks.
  std::FILE* message = std::fopen((list.Dir() + "/user1.msg").c_str(), "wb");
  if (!message || std::fclose(message) != 0) throw std::runtime_error("cannot create the message file");
}

double PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss);
}

void BM_UserListScan(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  bench::ListFile list(count);
  SetUpSession(list);
  if (state.range(1) != 0) {
    const char* list = std::getenv("BENCH_CHECKS");
    setenv("MIRABEX_CHECKS", list != nullptr && *list != '\0' ? list : "all", 1);
  } else {
    unsetenv("MIRABEX_CHECKS");
  }
  bench::PlainRead(list.Path());  // the file is in the page cache for every part alike

  double find_s = 0, check_s = 0, read_s = 0;
  for (auto _ : state) {
    find_s += bench::SecondsOf([] { FindNewUser(); });
    const double check = bench::SecondsOf([] { CheckDuplicates(); });
    check_s += check;
    read_s += bench::SecondsOf([&] { benchmark::DoNotOptimize(bench::PlainRead(list.Path())); });
    state.SetIterationTime(check);
  }
  if (NewUser.NewUserNumber != 32767 || Check.FindingReported || Check.SysopOnlyFindings != 0)
    state.SkipWithError("the scan did not find the new user alone");

  const double passes = static_cast<double>(state.iterations());
  state.counters["find_ms"] = find_s / passes * 1e3;
  state.counters["check_ms"] = check_s / passes * 1e3;
  state.counters["read_ms"] = read_s / passes * 1e3;
  state.counters["check_per_read"] = check_s / read_s;
  state.counters["find_per_read"] = find_s / read_s;
  state.counters["MiB"] = static_cast<double>(count * UserRecordSize) / (1024.0 * 1024.0);
  state.counters["maxrss_KiB"] = PeakResidentKiB();
}

}  // namespace

// The second argument: 0 for the three checks, 1 for MIRABEX_CHECKS=all.
BENCHMARK(BM_UserListScan)
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})
    ->ArgNames({"records", "all"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
