// A board's user base read live through the door's reader, measured against
// a plain read of the same file.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/user_base/user_base.h"
#include "bench_support.h"

namespace bench {

// One pass of the reader; the number of users it gave. `touched` is the
// field of every user the pass makes sure is read.
inline std::size_t LiveRead(const UserBaseSource& source, std::string_view BaseUser::*touched) {
  std::string reason;
  std::unique_ptr<UserBase> base = OpenUserBase(source, reason);
  if (!base) throw std::runtime_error(reason);
  std::size_t users = 0;
  BaseUser user;
  while (base->Next(user)) {
    benchmark::DoNotOptimize((user.*touched).data());
    ++users;
  }
  return users;
}

// The benchmark's loop: every iteration one pass of the reader (the
// benchmark's own time) and one plain read of the file. Sets the counters
// live_ms and plain_ms (per pass) and read_per_plain (their ratio); the
// users of the last pass.
inline std::size_t LiveAgainstPlain(benchmark::State& state, const UserBaseSource& source,
                                    std::string_view BaseUser::*touched) {
  PlainRead(source.Path);  // the file is in the page cache for both alike
  double live_s = 0, plain_s = 0;
  std::size_t users = 0;
  for (auto _ : state) {
    const double live = SecondsOf([&] { users = LiveRead(source, touched); });
    live_s += live;
    plain_s += SecondsOf([&] { benchmark::DoNotOptimize(PlainRead(source.Path)); });
    state.SetIterationTime(live);
  }
  const double passes = static_cast<double>(state.iterations());
  state.counters["live_ms"] = live_s / passes * 1e3;
  state.counters["plain_ms"] = plain_s / passes * 1e3;
  state.counters["read_per_plain"] = live_s / plain_s;
  return users;
}

}  // namespace bench
