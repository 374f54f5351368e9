// The tool's stop by a signal: a word, the temporary list removed, exit 2.
#include "tools/userlist/stop_signals.h"

#include <csignal>
#include <cstring>

#include <unistd.h>

#include "platform/dos/temp_names.h"
#include "tools/userlist/exit_codes.h"
#include "tools/userlist/progress.h"

namespace userlist {
namespace {

extern "C" void OnStopSignal(int signal_number) {
  const char* what = signal_number == SIGINT    ? "userlist: stopped by Ctrl-C (SIGINT)\n"
                     : signal_number == SIGTERM ? "userlist: stopped by SIGTERM\n"
                                                : "userlist: stopped by SIGHUP\n";
  if (progress_shown) (void)!write(STDERR_FILENO, "\r\x1B[K", 4);
  (void)!write(STDERR_FILENO, what, std::strlen(what));
  dos::RemoveUnplacedTempFiles();
  _exit(ExitIo);
}

}  // namespace

void StopOnSignals() {
  struct sigaction stop {};
  sigemptyset(&stop.sa_mask);
  stop.sa_handler = OnStopSignal;
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &stop, nullptr);
  // SIGPIPE and SIGXFSZ stay ignored: the write fails, and the tool says so.
}

}  // namespace userlist
