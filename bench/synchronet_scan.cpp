// A live read of Synchronet's user.tab against a plain read of the same file.
//
// For bases of 10 000 and 100 000 users (every 50th deleted), each
// iteration times:
//   - one pass over the base through the door's user-base reader (every
//     line split into its fields, deleted users passed over),
//   - a plain sequential read() of the file through a 64 KiB buffer.
// The benchmark's own time is the reader's; the counters give both times
// per pass in milliseconds and their ratio (read_per_plain), which is to
// stay at or below 2.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "app/user_base/user_base.h"
#include "bench_support.h"
#include "live_read.h"
#include "tests/app/user_base/board_bases.h"

namespace {

// A user.tab in a fresh temporary directory.
class UserTabFile {
 public:
  explicit UserTabFile(std::size_t count) : path_(dir_.Dir() + "/user.tab") {
    std::FILE* out = std::fopen(path_.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot create " + path_);
    for (std::size_t n = 1; n <= count; ++n) {
      const std::string id = std::to_string(n);
      const std::string line = fixture::UserTabLine(
          static_cast<std::uint32_t>(n),
          {"Member " + id, "Real Person " + id, id + " Long Road", "555-" + id, n % 50 == 0 ? "1" : "4c0"});
      if (std::fwrite(line.data(), 1, line.size(), out) != line.size()) throw std::runtime_error("write failed");
    }
    if (std::fclose(out) != 0) throw std::runtime_error("close failed");
  }
  const std::string& Path() const { return path_; }

 private:
  bench::TempDir dir_;
  std::string path_;
};

void BM_SynchronetLiveRead(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  UserTabFile file(count);
  const std::size_t users = bench::LiveAgainstPlain(state, {UserBaseFormat::Synchronet, file.Path()}, &BaseUser::Phone);
  if (users != count - count / 50) state.SkipWithError("the reader did not give every live user");
  state.counters["MiB"] = static_cast<double>(count * 1000) / (1024.0 * 1024.0);
}

}  // namespace

BENCHMARK(BM_SynchronetLiveRead)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
