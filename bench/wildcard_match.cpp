// The DOS wildcard match of one name against patterns of more and more
// stars before a part that never matches (the worst case of a match that
// tries every way the stars could share the name out): a run of stars costs
// what one star costs, and the time per match grows with the name's length
// only, never exponentially.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/dos/find.h"

namespace {

void BM_StarsBeforeAMismatch(benchmark::State& state) {
  const std::string pattern = std::string(static_cast<std::size_t>(state.range(0)), '*') + "zz";
  const std::string name(static_cast<std::size_t>(state.range(1)), 'a');
  for (auto _ : state) benchmark::DoNotOptimize(dos::WildcardMatch(pattern, name));
}
BENCHMARK(BM_StarsBeforeAMismatch)->ArgsProduct({{1, 8, 26, 64}, {12, 80, 255}});

}  // namespace

BENCHMARK_MAIN();
