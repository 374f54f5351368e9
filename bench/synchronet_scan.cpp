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
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/user_base/user_base.h"
#include "tests/app/user_base/board_bases.h"

namespace {

constexpr std::size_t ReadBufferSize = 64 * 1024;

// A user.tab in a fresh temporary directory.
class UserTabFile {
 public:
  explicit UserTabFile(std::size_t count) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mirabex-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    path_ = dir_ + "/user.tab";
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
  ~UserTabFile() {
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
  static std::vector<char> buffer(ReadBufferSize);
  std::uint64_t total = 0;
  ssize_t n;
  while ((n = read(fd, buffer.data(), buffer.size())) > 0) {
    total += static_cast<std::uint64_t>(n);
    benchmark::DoNotOptimize(buffer.data());
  }
  close(fd);
  return total;
}

// One pass of the reader; the number of users it gave.
std::size_t LiveRead(const std::string& path) {
  std::string reason;
  std::unique_ptr<UserBase> base = OpenUserBase({UserBaseFormat::Synchronet, path}, reason);
  if (!base) throw std::runtime_error(reason);
  std::size_t users = 0;
  BaseUser user;
  while (base->Next(user)) {
    benchmark::DoNotOptimize(user.Phone.data());
    ++users;
  }
  return users;
}

void BM_SynchronetLiveRead(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  UserTabFile file(count);
  PlainRead(file.Path());  // the file is in the page cache for both alike

  double live_s = 0, plain_s = 0;
  std::size_t users = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    users = LiveRead(file.Path());
    const double live = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    live_s += live;
    start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(PlainRead(file.Path()));
    plain_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(live);
  }
  if (users != count - count / 50) state.SkipWithError("the reader did not give every live user");

  const double passes = static_cast<double>(state.iterations());
  state.counters["live_ms"] = live_s / passes * 1e3;
  state.counters["plain_ms"] = plain_s / passes * 1e3;
  state.counters["read_per_plain"] = live_s / plain_s;
  state.counters["MiB"] = static_cast<double>(count * 1000) / (1024.0 * 1024.0);
}

}  // namespace

BENCHMARK(BM_SynchronetLiveRead)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
