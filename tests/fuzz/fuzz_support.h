// What every fuzz target starts from: a fresh working directory of its own
// for the life of the process, a local screen that goes nowhere, and a
// clock that moves only when the kit waits, so that no input can make a
// target sleep. Each input then starts from a clean process state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console/console.h"
#include "platform/keyboard/keyboard.h"
#include "platform/process/termination.h"
#include "platform/testing.h"
#include "platform/wiring/wiring.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fresh_platform.h"
#include "tests/support/temp_dir.h"

namespace fuzz {

inline FakeClock& Clock() {
  static FakeClock clock{1994, 3, 1, 12, 0, 0};
  return clock;
}

// Called at the start of every input.
inline void Fresh() {
  static TempDir* const dir = [] {
    static TempDir d;
    Clock().Install();
    return &d;
  }();
  (void)dir;
  wiring::Connect();
  FreshPlatform();
  Clock().Set(1994, 3, 1, 12, 0, 0);
  Clock().on_wait = nullptr;
}

inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A failed property of the code under test: the fuzzer keeps the input.
inline void Require(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace fuzz
