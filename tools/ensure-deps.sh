#!/usr/bin/env bash
# Makes sure the build tools are there: a C++20 compiler, CMake, GoogleTest;
# and, optionally, Google Benchmark for `make bench` and clang with its
# sanitizer and libFuzzer runtimes for the fuzz targets and the clang and
# ThreadSanitizer builds of CI. Installs what is missing with apt-get when
# run as root on a Debian-like system; otherwise says what is missing
# (without the optional ones the benchmarks, the fuzz targets or the test of
# the ENiGMA notify script, which needs node, are left out).
# `ensure-deps.sh run`: only what the door and the user-list tool need
# (`make run`): no test framework, nothing optional.
set -u
for_run=false
[ "${1:-}" = run ] && for_run=true
missing=()
command -v cmake >/dev/null 2>&1 || missing+=(cmake)
command -v g++ >/dev/null 2>&1 || command -v c++ >/dev/null 2>&1 || missing+=(g++)
command -v make >/dev/null 2>&1 || missing+=(make)
$for_run || [ -e /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
[ -e /usr/include/sqlite3.h ] || missing+=(libsqlite3-dev)  # the Envy and ENiGMA user bases
optional=()
[ -e /usr/include/benchmark/benchmark.h ] || optional+=(libbenchmark-dev)
command -v node >/dev/null 2>&1 || optional+=(nodejs)  # the test of the ENiGMA notify script
if ! command -v clang++ >/dev/null 2>&1; then
  optional+=(clang libclang-rt-dev)
else
  runtime="$(clang++ -print-file-name="libclang_rt.fuzzer-$(uname -m).a" 2>/dev/null)"
  [ -e "$runtime" ] || optional+=(libclang-rt-dev)
fi
$for_run && optional=()
[ ${#missing[@]} -eq 0 ] && [ ${#optional[@]} -eq 0 ] && exit 0

if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || true
  if [ ${#missing[@]} -ne 0 ]; then
    echo "Installing: ${missing[*]}"
    if ! apt-get install -y -qq "${missing[@]}" >/dev/null; then
      echo "apt-get could not install: ${missing[*]}" >&2
      exit 1
    fi
  fi
  # One at a time: a package this system does not have leaves the others.
  for package in "${optional[@]}"; do
    echo "Installing: $package"
    apt-get install -y -qq "$package" >/dev/null || echo "Note: apt-get could not install $package." >&2
  done
  exit 0
fi
if [ ${#missing[@]} -ne 0 ]; then
  echo "The build needs these packages: ${missing[*]}" >&2
  echo "On Debian or Ubuntu: sudo apt-get install ${missing[*]} ${optional[*]}" >&2
  exit 1
fi
echo "Note: without ${optional[*]} the benchmarks, the fuzz targets or the ENiGMA script's test are left out" \
  "(sudo apt-get install ${optional[*]})." >&2
exit 0
