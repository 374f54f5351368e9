#!/usr/bin/env bash
# Builds what the example run needs (the door and the user-list tool) without
# a word while it goes well, for `make run`:
#
#   tools/quiet-build.sh BUILD_DIR JOBS [CMAKE_OPTION...]
#
# The build directory is configured first when it is new (with the options
# given). Everything CMake and the compiler say goes to BUILD_DIR/run-build.log;
# when the build fails, its errors (each with the lines around it) are shown,
# or the log's last lines when no line names an error, and the exit code is 1.
set -uo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_DIR JOBS [CMAKE_OPTION...]" >&2
  exit 2
fi
build="$1"
jobs="$2"
shift 2
here="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$build"
log="$build/run-build.log"
: >"$log"

echo "Building the door and the user-list tool (output in $log) ..."
ok=true
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" "$@" >>"$log" 2>&1 || ok=false
fi
if $ok; then
  cmake --build "$build" -j "$jobs" --target mirabex userlist >>"$log" 2>&1 || ok=false
fi
$ok && exit 0

echo "The build failed:" >&2
errors="$(grep -n -i -E -B2 -A4 'error|undefined reference|fatal|No such file' "$log")"
if [ -n "$errors" ]; then
  printf '%s\n' "$errors" >&2
else
  tail -n 30 "$log" >&2
fi
echo "The whole output is in $log." >&2
exit 1
