// The user-list scan of the door against a plain read of the same file.
//
// For lists of 10 000, 100 000 and 1 000 000 records, with the new user's
// record last and no other record matching it, each iteration times:
//   - the door's FindNewUser (reads the list up to the last record),
//   - the door's CheckDuplicates (reads the whole list once),
//   - a plain sequential read() of the file through a 64 KiB buffer.
// The benchmark's own time is CheckDuplicates'; the counters give each
// part's time per pass in milliseconds, the ratios of the two checks to the
// plain read, and the process's peak resident size (ru_maxrss), which must
// not grow with the list.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/check_run.h"
#include "app/user_list.h"
#include "app/user_record.h"
#include "bench_support.h"
#include "kit/session/session_state.h"
#include "platform/testing.h"

namespace {

// Record k (from 0) of the list; the last one is the new user's.
void FillRecord(unsigned char* record, std::size_t k, std::size_t count) {
  std::memset(record, 0, UserRecordSize);
  const bool new_user = k + 1 == count;
  const std::string id = std::to_string(k + 1);
  using namespace user_record;
  PutFieldText(record, Name, new_user ? "New Caller" : "Member " + id);
  PutFieldText(record, RealName, new_user ? "Newton Caller" : "Real Person " + id);
  PutFieldText(record, Address, new_user ? "1 Fresh Lane, Newtown" : id + " Long Road, Bigtown");
  PutFieldText(record, Phone, new_user ? "555-NEW-0000" : "555-" + id);
  // User numbers are 16 bits; the list's numbers repeat beyond 32767, which
  // the scan does not mind: only the new user's own number must be unique.
  PutFieldNumber(record, static_cast<std::int16_t>(new_user ? 32767 : (k % 32000) + 1));
}

// A user list in a fresh temporary directory, written in blocks so that
// making it needs no more memory than the scan.
class ListFile {
 public:
  explicit ListFile(std::size_t count) : path_(dir_.Dir() + "/user.lst") {
    std::FILE* out = std::fopen(path_.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot create " + path_);
    std::vector<unsigned char> block(UserRecordSize * 100);
    for (std::size_t k = 0; k < count;) {
      std::size_t n = 0;
      for (; n < 100 && k < count; ++n, ++k) FillRecord(block.data() + n * UserRecordSize, k, count);
      if (std::fwrite(block.data(), UserRecordSize, n, out) != n) throw std::runtime_error("write failed");
    }
    if (std::fclose(out) != 0) throw std::runtime_error("close failed");
  }
  const std::string& Dir() const { return dir_.Dir(); }
  const std::string& Path() const { return path_; }

 private:
  bench::TempDir dir_;
  std::string path_;
};

// The session of a caller whose record is the list's last, in local mode,
// with a console that shows nothing.
void SetUpSession(const ListFile& list) {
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
}

double PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss);
}

void BM_UserListScan(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  ListFile list(count);
  SetUpSession(list);
  bench::PlainRead(list.Path());  // the file is in the page cache for every part alike

  double find_s = 0, check_s = 0, read_s = 0;
  for (auto _ : state) {
    find_s += bench::SecondsOf([] { FindNewUser(); });
    const double check = bench::SecondsOf([] { CheckDuplicates(); });
    check_s += check;
    read_s += bench::SecondsOf([&] { benchmark::DoNotOptimize(bench::PlainRead(list.Path())); });
    state.SetIterationTime(check);
  }
  if (NewUser.NewUserNumber != 32767 || Check.FindingReported)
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

BENCHMARK(BM_UserListScan)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
