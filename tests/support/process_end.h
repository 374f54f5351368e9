// Runs a step that may end the process: the exit code when it ended it,
// nothing when it returned.
#pragma once

#include <optional>

#include "platform/process/termination.h"

template <class Step>
std::optional<int> EndOf(Step step) {
  try {
    step();
  } catch (const proc::ProcessEnd& end) {
    return end.code;
  }
  return std::nullopt;
}
