/*
 * Takes the pending setting problems and writes each to the door log.
 */
#include "app/setting_log.h"

#include "app/door_log.h"
#include "platform/dos/settings.h"

void LogSettingProblems() {
  for (const dos::SettingProblem& problem : dos::TakeSettingProblems()) {
    WriteDoorLogLine(dos::ProblemLine(problem));
  }
}
