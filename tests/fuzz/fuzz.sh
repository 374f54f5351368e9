#!/usr/bin/env bash
# The fuzz targets of this folder, built with clang's libFuzzer in a build
# directory of their own.
#
#   fuzz.sh replay BUILD          builds them and runs every seed of
#                                 corpus/<target>/ once under libFuzzer
#   fuzz.sh run BUILD SECONDS     fuzzes each target for SECONDS, then tells
#                                 its executions, coverage and corpus size
#
# Without clang and its libFuzzer runtime both say so and succeed, so that a
# machine with only gcc still builds and tests. Inputs the fuzzer found
# new are kept in BUILD/corpus/<target>/; an input that made a target fail
# is copied into corpus/<target>/ (to be committed: it is replayed by every
# `make test` from then on) and the run fails.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
mode="${1:?replay or run}"
build="${2:?build directory}"
seconds="${3:-60}"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
cxx="${FUZZ_CXX:-clang++}"

have_fuzzer() {
  command -v "$cxx" >/dev/null 2>&1 || return 1
  local probe
  probe="$(mktemp -d)"
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$probe/probe.cpp"
  "$cxx" -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1
  local ok=$?
  rm -rf "$probe"
  return $ok
}

if ! have_fuzzer; then
  echo "Fuzz targets skipped: $cxx with libFuzzer (-fsanitize=fuzzer) is not available."
  exit 0
fi

mkdir -p "$build"
build="$(cd "$build" && pwd)"
if [ ! -e "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DMIRABEX_FUZZ=ON >/dev/null
fi
cmake --build "$build" -j "$jobs" >/dev/null

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

if [ "$mode" = replay ]; then
  cd "$build" && exec ctest -j "$jobs" --output-on-failure
fi
[ "$mode" = run ] || { echo "fuzz.sh: replay or run" >&2; exit 2; }

fuzz_one() {
  local target="$1" build="$2" seconds="$3" here="$4"
  local seeds="$here/corpus/$target" work="$build/corpus/$target" crashes="$build/crashes/$target"
  mkdir -p "$work" "$crashes"
  # The seeds are read but only the work corpus is written to.
  "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$crashes/" "$work" "$seeds" >"$build/fuzz_$target.log" 2>&1
  local status=$?
  local failed=0
  for artifact in "$crashes"/*; do
    [ -e "$artifact" ] || continue
    cp "$artifact" "$seeds/$(basename "$artifact")"
    failed=1
  done
  local done_line runs
  done_line="$(grep -E '^#[0-9]+[[:space:]]+DONE' "$build/fuzz_$target.log" | tail -1 || true)"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz_$target.log" | tail -1)"
  local cov ft corp
  cov="$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$done_line")"
  ft="$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$done_line")"
  corp="$(sed -n 's/.* corp: \([0-9]*\/[0-9]*[bKkMm]*\).*/\1/p' <<<"$done_line")"
  printf '%-18s executions %-10s coverage %-6s features %-6s corpus %-12s (seeds %s)\n' \
    "$target" "${runs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$(ls "$seeds" | wc -l)"
  if [ "$status" -ne 0 ] || [ "$failed" -ne 0 ]; then
    echo "$target FAILED: see $build/fuzz_$target.log; the input is kept in tests/fuzz/corpus/$target/" >&2
    return 1
  fi
}
export -f fuzz_one

targets=()
for program in "$build"/fuzz_*; do
  [ -x "$program" ] && [ -f "$program" ] && targets+=("$(basename "$program" | sed 's/^fuzz_//')")
done
echo "Fuzzing ${#targets[@]} targets for $seconds s each, $jobs at a time."
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'fuzz_one "$@"' _ {} "$build" "$seconds" "$here"
