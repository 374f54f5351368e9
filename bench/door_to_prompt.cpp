// The door's time to its closing prompt, measured from outside as a board
// sees it, against two plain reads of its user list (the door reads the list
// twice: to find the new user, who is last, and to check him).
//
// A board of 1 000 000 varied user.lst records (bench/user_list_file.h:
// names of two to seven syllables, streets and phones drawn at random; the
// new user's last, no other record like it); the door runs as the board starts it, with the caller on
// a socket. Each iteration starts the door, times it until the caller has
// "Press any key", then sends the key and waits for its end (not timed). Counters:
// door_ms (start to prompt), reads_ms (two plain reads of the list), their
// ratio door_per_reads; and the run with MIRABEX_CHECKS=all against the
// default run, each iteration one of each (all_per_default). BENCH_DOOR=PATH
// measures another build of the door instead.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "tests/e2e/door_process.h"
#include "user_list_file.h"

namespace {

constexpr std::size_t Records = 1000000;

void WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0)
    throw std::runtime_error("cannot write " + path);
}

// The list, the drop file of its last user and the configuration, in one
// directory.
const bench::ListFile& Board() {
  static const bench::ListFile list(Records, bench::Users::Varied);
  static const bool written = [] {
    WriteFile(list.Dir() + "/DORINFO1.DEF",
              "MY BBS\r\nSAM\r\nKELLER\r\nCOM1\r\n38400 "
              "BAUD,N,8,1\r\n0\r\nNEW\r\nCALLER\r\nSPRINGFIELD\r\n1\r\n10\r\n60\r\n");
    WriteFile(list.Dir() + "/mirabex.cfg", ".\r\n.\r\n.\r\n1\r\n");
    return true;
  }();
  benchmark::DoNotOptimize(written);
  return list;
}

// Start to prompt, in seconds, for one run of the door.
double DoorToPrompt(const std::vector<std::string>& settings) {
  DoorOptions options;
  // BENCH_DOOR names another build of the door to compare with.
  if (const char* other = std::getenv("BENCH_DOOR"); other != nullptr && *other != '\0') options.program = other;
  options.directory = Board().Dir();
  options.environment = settings;
  std::unique_ptr<DoorProcess> door;
  const double seconds = bench::SecondsOf([&] {
    door = std::make_unique<DoorProcess>(options);
    if (!door->CallerWaitsFor("Press any key")) throw std::runtime_error("the door showed no prompt");
  });
  // The key and the door's end are not timed: the prompt is rubbed out at
  // the pace the door gives it.
  door->CallerSends("\r");
  if (!(door->WaitForEnd() == 0)) throw std::runtime_error("the door did not end normally");
  return seconds;
}

double TwoReads() {
  return bench::SecondsOf([] {
    benchmark::DoNotOptimize(bench::PlainRead(Board().Path()));
    benchmark::DoNotOptimize(bench::PlainRead(Board().Path()));
  });
}

void BM_DoorToPrompt(benchmark::State& state) {
  TwoReads();  // the list is in the page cache for both alike
  double door_s = 0, reads_s = 0;
  for (auto _ : state) {
    const double door = DoorToPrompt({});
    door_s += door;
    reads_s += TwoReads();
    state.SetIterationTime(door);
  }
  const double passes = static_cast<double>(state.iterations());
  state.counters["door_ms"] = door_s / passes * 1e3;
  state.counters["reads_ms"] = reads_s / passes * 1e3;
  state.counters["door_per_reads"] = door_s / reads_s;
}

// The default run and the run with every extra check, one after the other
// in each iteration, so that both see the machine alike.
void BM_AllChecksAgainstDefault(benchmark::State& state) {
  TwoReads();
  double default_s = 0, all_s = 0;
  for (auto _ : state) {
    default_s += DoorToPrompt({});
    const double all = DoorToPrompt({"MIRABEX_CHECKS=all"});
    all_s += all;
    state.SetIterationTime(all);
  }
  const double passes = static_cast<double>(state.iterations());
  state.counters["default_ms"] = default_s / passes * 1e3;
  state.counters["all_ms"] = all_s / passes * 1e3;
  state.counters["all_per_default"] = all_s / default_s;
}

}  // namespace

BENCHMARK(BM_DoorToPrompt)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllChecksAgainstDefault)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
