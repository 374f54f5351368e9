// Output of whole screens through the driver to a socket: how many write
// calls the writer needs for a screen of 2 000 characters, and how long the
// door spends handing a screen to the driver.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/fossil/driver.h"
#include "platform/testing.h"

namespace {

fossil::Registers Call(std::uint8_t function, std::uint8_t al = 0) {
  fossil::Registers regs;
  regs.set_ah(function);
  regs.set_al(al);
  regs.dx = 0;
  fossil::Interrupt14(regs);
  return regs;
}

// A screen as a door draws it: colour sequences, text and line ends.
std::string Screen() {
  std::string screen;
  for (int row = 0; screen.size() < 2000; ++row) {
    screen += "\x1B[1;3" + std::to_string(row % 8) + "m";
    screen += "Line " + std::to_string(row) + " of the screen, the caller reads it at leisure. ";
    screen += "\r\n";
  }
  screen.resize(2000);
  return screen;
}

void BM_ScreenToSocket(benchmark::State& state) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
    state.SkipWithError("socketpair");
    return;
  }
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    char buffer[65536];
    while (!stop) {
      pollfd p{fds[1], POLLIN, 0};
      if (poll(&p, 1, 50) > 0 && read(fds[1], buffer, sizeof buffer) <= 0) break;
    }
  });
  fossil::ResetDriverForTest();
  fossil::BindPortForTest(0, "fd:" + std::to_string(fds[0]));
  Call(fossil::FunctionInit);
  const std::string screen = Screen();
  std::size_t screens = 0;
  std::size_t writes_before = fossil::LineWritesForTest(0);
  for (auto _ : state) {
    for (char c : screen) Call(fossil::FunctionTransmit, static_cast<std::uint8_t>(c));
    state.PauseTiming();
    while (!(Call(fossil::FunctionStatus).ax & fossil::StatusEmpty)) {
    }
    state.ResumeTiming();
    ++screens;
  }
  state.counters["writes_per_screen"] =
      static_cast<double>(fossil::LineWritesForTest(0) - writes_before) / static_cast<double>(screens);
  Call(fossil::FunctionRelease);
  fossil::ResetDriverForTest();
  stop = true;
  reader.join();
  close(fds[0]);
  close(fds[1]);
}
BENCHMARK(BM_ScreenToSocket)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
