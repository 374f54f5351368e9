#include "platform/process/termination.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>

#include <thread>
#include <vector>

#include "platform/process/signal_wake.h"
#include "platform/process/termination_testing.h"

extern "C" char __executable_start;  // the first byte of the program image

namespace proc {
namespace {

int exit_code = 0;
std::optional<ErrorAddress> error_address;
ExitProcedure exit_procedure = nullptr;
void (*error_line_output)(std::string_view) = nullptr;
std::vector<void (*)()>& Finishers() {
  static std::vector<void (*)()> finishers;
  return finishers;
}

// Set by the signal handlers, read by the door and by the line's writer
// thread: lock-free atomics, which are safe in a handler and across threads
// alike (a volatile sig_atomic_t is safe only within one thread).
std::atomic<int> break_signal{0};
std::atomic<int> hangup_signal{0};
// Set by every SIGINT, SIGTERM and SIGHUP and never taken back: a wait the
// door cannot see the end of gives up once the process is to end.
std::atomic<int> end_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);
// True from the moment the exit procedure is taken: the process is ending
// already, and a break then must not cut the exit procedure short.
bool ending = false;
// The thread the program runs on: only it unwinds to RunProgram (an end
// thrown on another thread would end nothing but that thread, badly).
std::thread::id program_thread = std::this_thread::get_id();

extern "C" void OnBreakSignal(int) {
  const int saved = errno;
  break_signal.store(1);
  end_signal.store(1);
  internal::WakeFromSignal();
  errno = saved;
}
extern "C" void OnHangupSignal(int) {
  const int saved = errno;
  hangup_signal.store(1);
  end_signal.store(1);
  internal::WakeFromSignal();
  errno = saved;
}

void InstallSignals() {
  // Before the handlers, which write into it.
  internal::MakeSignalWake();
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a wait in progress wakes up at once
  sa.sa_handler = OnBreakSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sa.sa_handler = OnHangupSignal;
  sigaction(SIGHUP, &sa, nullptr);
  // A caller who closed the line makes writes fail with EPIPE instead.
  signal(SIGPIPE, SIG_IGN);
  // A write past a file-size limit fails with EFBIG, and is cut back like
  // one on a full disk, instead of ending the door by the signal.
  signal(SIGXFSZ, SIG_IGN);
  // A board may start the door with these signals blocked (the mask is
  // inherited across exec); the door needs them to end in order.
  sigset_t ours;
  sigemptyset(&ours);
  sigaddset(&ours, SIGINT);
  sigaddset(&ours, SIGTERM);
  sigaddset(&ours, SIGHUP);
  sigprocmask(SIG_UNBLOCK, &ours, nullptr);
}

// The handlers are in place before any other initialisation of the
// program runs, so a board's SIGTERM or SIGHUP in the first milliseconds is
// a break or a hang-up like any later one, never the default death.
__attribute__((constructor(101))) void InstallSignalsFirst() { InstallSignals(); }

}  // namespace

void EndProcess(int code) {
  exit_code = code;
  error_address.reset();
  throw ProcessEnd{code};
}

void RunErrorAt(int number, ErrorAddress address) {
  exit_code = number;
  error_address = address;
  throw ProcessEnd{number};
}

ErrorAddress AddressInProgram(const void* place) {
  auto linear = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(place) -
                                           reinterpret_cast<std::uintptr_t>(&__executable_start));
  return ErrorAddress{static_cast<std::uint16_t>(linear >> 16), static_cast<std::uint16_t>(linear & 0xFFFF)};
}

void RunError(int number) {
  RunErrorAt(number, AddressInProgram(__builtin_extract_return_addr(__builtin_return_address(0))));
}

void IoCheck(int error) {
  if (error != 0) RunErrorAt(error, AddressInProgram(__builtin_extract_return_addr(__builtin_return_address(0))));
}

int ExitCode() { return exit_code; }
std::optional<ErrorAddress> ErrorAddr() { return error_address; }
void ClearErrorAddress() { error_address.reset(); }

void SetExitProcedure(ExitProcedure procedure) { exit_procedure = procedure; }
ExitProcedure GetExitProcedure() { return exit_procedure; }

void AtProcessEnd(void (*finisher)()) { Finishers().push_back(finisher); }

void RequestBreak() { break_signal = 1; }
bool BreakPending() { return break_signal != 0; }
void PollBreak() {
  if (break_signal.exchange(0) != 0) {
    // Once the process is ending, the break has what it asks for: the end
    // in progress keeps its code and runs its exit procedure to the end.
    if (ending) return;
    EndProcess(BreakExitCode);
  }
}

bool HangupSeen() { return hangup_signal != 0; }
bool EndSignalled() { return end_signal != 0; }

namespace {
// EndHeldBack's on the program's thread (only that thread ends the process).
int ends_held_back = 0;
}  // namespace

bool EndWaits() {
  return std::this_thread::get_id() == program_thread && (ends_held_back > 0 || std::uncaught_exceptions() > 0);
}

EndHeldBack::EndHeldBack() {
  if (std::this_thread::get_id() == program_thread) ++ends_held_back;
}
EndHeldBack::~EndHeldBack() {
  if (std::this_thread::get_id() == program_thread) --ends_held_back;
}

void EndIfSignalled() {
  if (end_signal == 0 || std::this_thread::get_id() != program_thread || ending || EndWaits()) return;
  if (break_signal.exchange(0) != 0) EndProcess(BreakExitCode);
  EndProcess(HangupExitCode);
}

void SetErrorLineOutput(void (*output)(std::string_view line)) { error_line_output = output; }

int RunProgram(void (*body)()) {
  program_thread = std::this_thread::get_id();
  InstallSignals();
  try {
    body();
    exit_code = 0;
    error_address.reset();
  } catch (const ProcessEnd&) {
  }
  // The exit procedure is taken and uninstalled before it runs, so an end
  // asked for inside it ends it without running it again.
  ending = true;
  if (ExitProcedure procedure = exit_procedure) {
    exit_procedure = nullptr;
    try {
      procedure();
    } catch (const ProcessEnd&) {
    }
  }
  if (error_address) {
    // The exit report did not run to its end: one line on the local
    // console (never raw onto the caller's line).
    char line[96];
    int n = std::snprintf(line, sizeof line, "Runtime error %d at %04X:%04X.\r\n", exit_code, error_address->segment,
                          error_address->offset);
    const int code = exit_code;
    try {
      if (n > 0 && error_line_output != nullptr) error_line_output(std::string_view(line, static_cast<std::size_t>(n)));
    } catch (const ProcessEnd&) {
    }
    exit_code = code;
  }
  auto& finishers = Finishers();
  for (auto it = finishers.rbegin(); it != finishers.rend(); ++it) {
    try {
      (*it)();
    } catch (const ProcessEnd&) {
    }
  }
  return exit_code & 0xFF;
}

void ResetForTest() {
  exit_code = 0;
  error_address.reset();
  exit_procedure = nullptr;
  break_signal = 0;
  hangup_signal = 0;
  end_signal = 0;
  ending = false;
  program_thread = std::this_thread::get_id();
}

}  // namespace proc
