// The door as a caller meets it, measured from outside on a small board,
// side by side with the least a program started the same way can do:
//
//   BM_FirstByte        start to the first byte on the caller's line, the
//                       door against `sh -c "cat >&3"` (a shell that starts
//                       cat, which copies one byte onto the line); each
//                       iteration one of each. Counters: door_ms, cat_ms,
//                       door_per_cat.
//   BM_LineReads        the door's run under strace (when there is one):
//                       the reads of the caller's line before the first
//                       byte goes out and in the whole run, and how many of
//                       them found nothing. Counters: before_first_byte,
//                       reads, empty_reads, writes.
//   BM_IdleAtThePrompt  the door waiting at its closing prompt with nothing
//                       arriving: how often its threads are woken
//                       (voluntary context switches over the idle span).
//                       Counter: wakeups_per_s.
//
// BENCH_DOOR=PATH measures another build of the door instead.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "tests/e2e/door_process.h"
#include "user_list_file.h"

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A board of a hundred users, the caller the last of them (user number
// 100, as the name test reads his record by it).
class SmallBoard {
 public:
  SmallBoard() {
    constexpr std::size_t Users = 100;
    std::string list(Users * UserRecordSize, '\0');
    auto* records = reinterpret_cast<unsigned char*>(list.data());
    for (std::size_t k = 0; k < Users; ++k) bench::FillRecord(records + k * UserRecordSize, k, Users);
    user_record::PutFieldNumber(records + (Users - 1) * UserRecordSize, static_cast<std::int16_t>(Users));
    WriteFile(Dir() + "/user.lst", list);
    WriteFile(Dir() + "/DORINFO1.DEF",
              "MY BBS\r\nSAM\r\nKELLER\r\nCOM1\r\n38400 "
              "BAUD,N,8,1\r\n0\r\nNEW\r\nCALLER\r\nSPRINGFIELD\r\n1\r\n10\r\n60\r\n");
    WriteFile(Dir() + "/mirabex.cfg", ".\r\n.\r\n.\r\n1\r\n");
  }
  const std::string& Dir() const { return dir_.Dir(); }

 private:
  bench::TempDir dir_;
};

const SmallBoard& Board() {
  static const SmallBoard board;
  return board;
}

DoorOptions DoorAtTheBoard() {
  DoorOptions options;
  if (const char* other = std::getenv("BENCH_DOOR"); other != nullptr && *other != '\0') options.program = other;
  options.directory = Board().Dir();
  return options;
}

void EndAtTheKey(DoorProcess& door) {
  if (!door.CallerWaitsFor("Press any key"))
    throw std::runtime_error("the door showed no prompt: " + door.Transcript());
  door.CallerSends("\r");
  if (!(door.WaitForEnd() == 0)) throw std::runtime_error("the door did not end normally");
}

double DoorFirstByte() {
  std::unique_ptr<DoorProcess> door;
  const double seconds = bench::SecondsOf([&] {
    door = std::make_unique<DoorProcess>(DoorAtTheBoard());
    if (!door->CallerReceives(1)) throw std::runtime_error("the door sent nothing");
  });
  EndAtTheKey(*door);
  return seconds;
}

double CatFirstByte() {
  DoorOptions options;
  options.program = "/bin/sh";
  options.arguments = {"-c", "cat >&3"};
  options.keyboard = true;
  options.directory = Board().Dir();
  std::unique_ptr<DoorProcess> cat;
  const double seconds = bench::SecondsOf([&] {
    cat = std::make_unique<DoorProcess>(options);
    cat->SysopTypes("x");
    if (!cat->CallerReceives(1)) throw std::runtime_error("cat sent nothing");
  });
  cat.reset();  // ends it
  return seconds;
}

void BM_FirstByte(benchmark::State& state) {
  double door_s = 0, cat_s = 0;
  for (auto _ : state) {
    const double door = DoorFirstByte();
    door_s += door;
    cat_s += CatFirstByte();
    state.SetIterationTime(door);
  }
  const double passes = static_cast<double>(state.iterations());
  state.counters["door_ms"] = door_s / passes * 1e3;
  state.counters["cat_ms"] = cat_s / passes * 1e3;
  state.counters["door_per_cat"] = door_s / cat_s;
}

constexpr const char* Strace = "/usr/bin/strace";

// What strace saw the door do on its line (descriptor 3).
struct LineCalls {
  long before_first_byte = 0, reads = 0, empty_reads = 0, writes = 0;
};

LineCalls CountLineCalls(const std::string& trace) {
  LineCalls calls;
  std::ifstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    const bool read = line.find("recvfrom(3,") != std::string::npos || line.find("read(3,") != std::string::npos;
    const bool write = line.find("sendto(3,") != std::string::npos || line.find("write(3,") != std::string::npos;
    if (read) {
      ++calls.reads;
      if (line.find("EAGAIN") != std::string::npos) ++calls.empty_reads;
      if (calls.writes == 0) ++calls.before_first_byte;
    }
    if (write) ++calls.writes;
  }
  return calls;
}

void BM_LineReads(benchmark::State& state) {
  if (access(Strace, X_OK) != 0) {
    state.SkipWithError("no strace");
    return;
  }
  LineCalls total;
  for (auto _ : state) {
    DoorOptions options = DoorAtTheBoard();
    const std::string door = options.program.empty() ? std::string(MIRABEX_BINARY) : options.program;
    const std::string trace = Board().Dir() + "/line.trace";
    options.program = Strace;
    options.arguments = {"-f", "-qq", "-e", "trace=recvfrom,read,sendto,write", "-o", trace, door, "1"};
    DoorProcess traced(options);
    EndAtTheKey(traced);
    const LineCalls calls = CountLineCalls(trace);
    total.before_first_byte += calls.before_first_byte;
    total.reads += calls.reads;
    total.empty_reads += calls.empty_reads;
    total.writes += calls.writes;
  }
  const auto passes = static_cast<double>(state.iterations());
  state.counters["before_first_byte"] = static_cast<double>(total.before_first_byte) / passes;
  state.counters["reads"] = static_cast<double>(total.reads) / passes;
  state.counters["empty_reads"] = static_cast<double>(total.empty_reads) / passes;
  state.counters["writes"] = static_cast<double>(total.writes) / passes;
}

// The voluntary context switches of every thread of the process so far.
long Wakeups(pid_t pid) {
  long total = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line))
      if (line.starts_with("voluntary_ctxt_switches:")) total += std::atol(line.c_str() + 24);
  }
  return total;
}

constexpr auto IdleSpan = std::chrono::seconds(2);

void BM_IdleAtThePrompt(benchmark::State& state) {
  long wakeups = 0;
  double idle_s = 0;
  for (auto _ : state) {
    DoorProcess door(DoorAtTheBoard());
    if (!door.CallerWaitsFor("Press any key")) throw std::runtime_error("the door showed no prompt");
    // Settled at the prompt: its last output has gone out.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const long before = Wakeups(door.Pid());
    idle_s += bench::SecondsOf([] { std::this_thread::sleep_for(IdleSpan); });
    wakeups += Wakeups(door.Pid()) - before;
    door.CallerSends("\r");
    if (!(door.WaitForEnd() == 0)) throw std::runtime_error("the door did not end normally");
    state.SetIterationTime(std::chrono::duration<double>(IdleSpan).count());
  }
  state.counters["wakeups_per_s"] = static_cast<double>(wakeups) / idle_s;
}

}  // namespace

BENCHMARK(BM_FirstByte)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_LineReads)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_IdleAtThePrompt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
