#!/usr/bin/env bash
# Makes sure the build tools are there: a C++20 compiler, CMake, GoogleTest,
# and Google Benchmark for `make bench`. Installs what is missing with
# apt-get when run as root on a Debian-like system; otherwise says what is
# missing (Google Benchmark only leaves the benchmarks out).
set -u
missing=()
command -v cmake >/dev/null 2>&1 || missing+=(cmake)
command -v g++ >/dev/null 2>&1 || command -v c++ >/dev/null 2>&1 || missing+=(g++)
command -v make >/dev/null 2>&1 || missing+=(make)
[ -e /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
[ -e /usr/include/sqlite3.h ] || missing+=(libsqlite3-dev)  # the Envy and ENiGMA user bases
optional=()
[ -e /usr/include/benchmark/benchmark.h ] || optional+=(libbenchmark-dev)
[ ${#missing[@]} -eq 0 ] && [ ${#optional[@]} -eq 0 ] && exit 0

if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "Installing: ${missing[*]} ${optional[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if apt-get update -qq && apt-get install -y -qq "${missing[@]}" "${optional[@]}" >/dev/null; then
    exit 0
  fi
  echo "apt-get could not install: ${missing[*]} ${optional[*]}" >&2
  [ ${#missing[@]} -eq 0 ] && exit 0
  exit 1
fi
if [ ${#missing[@]} -ne 0 ]; then
  echo "The build needs these packages: ${missing[*]}" >&2
  echo "On Debian or Ubuntu: sudo apt-get install ${missing[*]} ${optional[*]}" >&2
  exit 1
fi
echo "Note: without ${optional[*]} the benchmarks are not built (sudo apt-get install ${optional[*]})." >&2
exit 0
