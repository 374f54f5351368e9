// The reason of a read that ended the run.
#include "tools/userlist/read_ended.h"

#include <iostream>
#include <string>

#include <sys/stat.h>

#include "platform/process/termination.h"
#include "tools/userlist/exit_codes.h"
#include "tools/userlist/progress.h"
#include "tools/userlist/records.h"

namespace userlist {

// Explains on standard error why a read ended the run, then ends it with the tool's own exit code.
// `reading` must name the base before the read begins, because ReadEnded runs as the exit
// procedure and has no other way to learn it.
UserBaseSource reading;

void ReadEnded() {
  // Without a run-time error this is an ordinary exit, whose code must stay as it is.
  if (!proc::ErrorAddr()) return;
  if (progress_shown) std::cerr << "\r\x1B[K";
  std::string why = "reading stopped with I/O error " + std::to_string(proc::ExitCode());
  struct stat file {};
  // A file of 1200 bytes gives 1200 % 585 = 30 bytes left after 2 whole records.
  if (reading.Format == UserBaseFormat::UserLst && stat(reading.Path.c_str(), &file) == 0 &&
      file.st_size % static_cast<off_t>(RecordSize) != 0) {
    why = "ends in a partial record of " + std::to_string(file.st_size % static_cast<off_t>(RecordSize)) +
          " bytes after " + std::to_string(file.st_size / static_cast<off_t>(RecordSize)) + " whole records of " +
          std::to_string(RecordSize) + " (the door stops there with I/O error " + std::to_string(proc::ExitCode()) +
          ")";
  }
  std::cerr << "userlist: " << reading.Path << ": " << why << "\n";
  proc::EndProcess(ExitIo);
}

}  // namespace userlist
