/*
 * Fills the run's state from the lines of mirabex.cfg, which are known by their order alone.
 * TryReadConfiguration does the reading and leaves a message in Check when the file cannot be
 * opened; ReadConfiguration turns that failure into the end of the process.
 */
#include "app/configuration.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "app/check_run.h"
#include "kit/common/exit_codes.h"
#include "kit/common/text.h"
#include "platform/dos/errors.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "platform/process/termination.h"

namespace {

constexpr std::string_view ConfigFileName = "mirabex.cfg";

// The door's directory, where the configuration is looked for.
std::string SearchedDirectory() {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  return error ? std::string("the door's directory") : here.string();
}

// With error 5 and no further reason from WhyNotFound, the text ends in "(DOS error 5)"; a file
// not found gets no such ending.
std::string FaultText(int error) {
  std::string text(ConfigFileName);
  text += error == dos::FileNotFound ? " not found in " : " could not be opened in ";
  text += SearchedDirectory();
  if (error != dos::FileNotFound) {
    const std::string why = dos::WhyNotFound(ConfigFileName, false);
    text += " (" + (why.empty() ? "DOS error " + std::to_string(error) : why) + ")";
  }
  return text;
}

}  // namespace

Text255 WithTrailingBackslash(std::string_view line) {
  Text255 dir = line;
  // An empty line becomes a lone "\", while "C:\BBS\" stays as it is.
  if (dir.empty() || dir.Back() != '\\') dir += '\\';
  return dir;
}

Text255 UserListName() { return Cat({Check.UserListDir, "user.lst"}); }

bool TryReadConfiguration() {
  dos::TextFile config(ConfigFileName);
  if (const int error = config.TryReset(); error != 0) {
    Check.ConfigurationFault = FaultText(error);
    return false;
  }
  // Clears what an earlier failed read may have left.
  Check.ConfigurationFault.Clear();
  Check.ConfigDir = WithTrailingBackslash(config.ReadLine(255));
  Check.UserListDir = WithTrailingBackslash(config.ReadLine(255));
  Check.MessageDir = WithTrailingBackslash(config.ReadLine(255));
  Check.MessageTag = config.ReadLine(255);
  config.Close();
  Check.MessageFileName = Cat({Check.MessageDir, "user", Check.MessageTag, ".msg"});
  return true;
}

void ReadConfiguration() {
  if (!TryReadConfiguration()) proc::EndProcess(exit_code::ConfigurationMissing);
}
