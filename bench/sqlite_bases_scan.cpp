// A live read of Envy's and ENiGMA's SQLite user bases against a plain read
// of the database file.
//
// For bases of 10 000 users, each iteration times one pass over the base
// through the door's user-base reader (opened read-only, read in batches)
// and a plain sequential read() of the database file. The counters give
// both times per pass in milliseconds and their ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/user_base/user_base.h"
#include "tests/app/user_base/board_bases.h"

namespace {

class BaseFile {
 public:
  BaseFile(UserBaseFormat format, std::size_t count) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mirabex-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    path_ = dir_ + "/users.sqlite3";
    std::vector<fixture::BoardUser> users;
    for (std::size_t n = 1; n <= count; ++n) {
      const std::string id = std::to_string(n);
      users.push_back({static_cast<int>(n), "member" + id, "Real", "Person " + id, "Town " + id});
    }
    if (format == UserBaseFormat::Envy) fixture::MakeEnvyBase(path_, users);
    else fixture::MakeEnigmaBase(path_, users);
  }
  ~BaseFile() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string dir_;
  std::string path_;
};

std::uint64_t PlainRead(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  static std::vector<char> buffer(64 * 1024);
  std::uint64_t total = 0;
  ssize_t n;
  while ((n = read(fd, buffer.data(), buffer.size())) > 0) {
    total += static_cast<std::uint64_t>(n);
    benchmark::DoNotOptimize(buffer.data());
  }
  close(fd);
  return total;
}

std::size_t LiveRead(UserBaseFormat format, const std::string& path) {
  std::string reason;
  std::unique_ptr<UserBase> base = OpenUserBase({format, path}, reason);
  if (!base) throw std::runtime_error(reason);
  std::size_t users = 0;
  BaseUser user;
  while (base->Next(user)) {
    benchmark::DoNotOptimize(user.RealName.data());
    ++users;
  }
  return users;
}

void BM_SqliteLiveRead(benchmark::State& state) {
  const auto format = static_cast<UserBaseFormat>(state.range(0));
  const auto count = static_cast<std::size_t>(state.range(1));
  BaseFile file(format, count);
  PlainRead(file.Path());
  state.SetLabel(std::string(FormatName(format)));

  double live_s = 0, plain_s = 0;
  std::size_t users = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    users = LiveRead(format, file.Path());
    const double live = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    live_s += live;
    start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(PlainRead(file.Path()));
    plain_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(live);
  }
  if (users != count) state.SkipWithError("the reader did not give every user");
  const double passes = static_cast<double>(state.iterations());
  state.counters["live_ms"] = live_s / passes * 1e3;
  state.counters["plain_ms"] = plain_s / passes * 1e3;
  state.counters["read_per_plain"] = live_s / plain_s;
}

}  // namespace

BENCHMARK(BM_SqliteLiveRead)
    ->Args({static_cast<int>(UserBaseFormat::Envy), 10000})
    ->Args({static_cast<int>(UserBaseFormat::Enigma), 10000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
