#include "app/check_run.h"
#include "app/door_settings.h"
#include "app/notify/notify.h"
#include "app/setting_log.h"
#include "app/usage.h"
#include "kit/common/exit_codes.h"
#include "kit/session/startup.h"
#include "platform/dos/settings.h"
#include "platform/process/termination.h"

namespace {

constexpr std::string_view SettingsFileName = "mirabex.ini";

int argument_count = 0;
char** arguments = nullptr;

void Body() {
  RegisterDoorSettings();
  if (AsksForUsage(argument_count, arguments)) {
    ShowUsage();
    proc::EndProcess(exit_code::Normal);
  }
  // Whatever the settings' problems are when the process ends, they reach
  // the door log, however early it ends.
  proc::AtProcessEnd(LogSettingProblems);
  // The report of a run that asks for one is waited for last, after the
  // caller's line and the local console are done with.
  proc::AtProcessEnd(FinishNotifying);
  // Every setting is read and checked once, before anything else is done.
  dos::LoadSettings(SettingsFileName);
  KitStartup();
  // What the settings' check found is in the door log before the run goes
  // on (the local console is open now: a line is not shown twice).
  LogSettingProblems();
  CheckRun(argument_count, arguments);
}

}  // namespace

int main(int argc, char** argv) {
  // The settings given as arguments after the node number are in the
  // environment before anything reads a setting.
  dos::ApplySettingArguments(argc, argv, 2);
  argument_count = argc;
  arguments = argv;
  return proc::RunProgram(Body);
}
