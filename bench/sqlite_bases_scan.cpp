// A live read of Envy's and ENiGMA's SQLite user bases against a plain read
// of the database file.
//
// For bases of 10 000 users, each iteration times one pass over the base
// through the door's user-base reader (opened read-only, read in batches)
// and a plain sequential read() of the database file. The counters give
// both times per pass in milliseconds and their ratio.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/user_base/user_base.h"
#include "bench_support.h"
#include "live_read.h"
#include "tests/app/user_base/board_bases.h"

namespace {

// A base of `count` users in a fresh temporary directory.
class BaseFile {
 public:
  BaseFile(UserBaseFormat format, std::size_t count) : path_(dir_.Dir() + "/users.sqlite3") {
    std::vector<fixture::BoardUser> users;
    for (std::size_t n = 1; n <= count; ++n) {
      const std::string id = std::to_string(n);
      users.push_back({static_cast<int>(n), "member" + id, "Real", "Person " + id, "Town " + id});
    }
    if (format == UserBaseFormat::Envy)
      fixture::MakeEnvyBase(path_, users);
    else
      fixture::MakeEnigmaBase(path_, users);
  }
  const std::string& Path() const { return path_; }

 private:
  bench::TempDir dir_;
  std::string path_;
};

void BM_SqliteLiveRead(benchmark::State& state) {
  const auto format = static_cast<UserBaseFormat>(state.range(0));
  const auto count = static_cast<std::size_t>(state.range(1));
  BaseFile file(format, count);
  state.SetLabel(std::string(FormatName(format)));
  const std::size_t users = bench::LiveAgainstPlain(state, {format, file.Path()}, &BaseUser::RealName);
  if (users != count) state.SkipWithError("the reader did not give every user");
}

}  // namespace

BENCHMARK(BM_SqliteLiveRead)
    ->Args({static_cast<int>(UserBaseFormat::Envy), 10000})
    ->Args({static_cast<int>(UserBaseFormat::Enigma), 10000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
