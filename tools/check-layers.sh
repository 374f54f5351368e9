#!/usr/bin/env bash
# Checks the include order of the source tree (the tests run it):
#   - a file in platform/ includes platform headers of its own layer or the
#     layers below, never above; the order is the numbered list at the top
#     of platform/README.md (each line: number, the path prefix in
#     backquotes; the longest prefix a file starts with gives its layer);
#   - app/ includes of the platform only the DOS runtime (dos/, process/);
#   - kit/ includes only C++ standard headers and makes no POSIX call, and
#     only kit/terminal/output.cpp includes the local console;
#   - app/ includes only C++ standard headers, SQLite's and the compiler's
#     vector intrinsics, and makes no POSIX call: the operating system is
#     the platform's;
#   - only tests and measurements include the test resets (platform/testing.h,
#     *_testing.h), besides the service that implements them.
# Usage: tools/check-layers.sh [source-root]. Prints every fault as
# "file:line: what", and exits 1 when there is one.
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2

# The kit's one way to the local console.
kit_console_place=kit/terminal/output.cpp
# Headers beyond C++'s the application may include.
app_headers='sqlite3\.h|[a-z0-9]*intrin\.h'
# Functions of POSIX (not of the C or C++ library) the kit and the
# application must not call.
posix_calls='pipe2|posix_fadvise|fdatasync|renameat2|inet_ntop|inet_pton|open|openat|close|read|write|pread|pwrite|lseek|stat|lstat|fstat|access|unlink|link|symlink|mkdir|rmdir|chdir|getcwd|opendir|readdir|closedir|poll|select|ioctl|fcntl|isatty|tcgetattr|tcsetattr|fork|execv|execvp|execl|waitpid|kill|pipe|dup|dup2|socket|socketpair|send|recv|sleep|usleep|nanosleep|clock_gettime|gettimeofday|localtime_r|gmtime_r|getpid|setenv|unsetenv|sigaction|mmap|fsync|ftruncate|truncate|chmod|fchmod|umask|flock|mkstemp|mkostemp|realpath|strcasecmp|strncasecmp'

faults=0
fault() {
  echo "$1: $2"
  faults=$((faults + 1))
}

prefixes=()
ranks=()
while IFS= read -r line; do
  if [[ $line =~ ^([0-9]+)\.\ \`([^\`]+)\` ]]; then
    ranks+=("${BASH_REMATCH[1]}")
    prefixes+=("${BASH_REMATCH[2]}")
  fi
done < platform/README.md
if [ ${#prefixes[@]} -eq 0 ]; then
  echo "platform/README.md: no layer order found"
  exit 1
fi

# The layer of a path below platform/ (e.g. console/console.h) into
# $layer, or nothing.
layer_of() {
  local path=$1 best=-1 i p
  layer=""
  for i in "${!prefixes[@]}"; do
    p=${prefixes[$i]}
    if [[ $path == "$p"* ]] && [ ${#p} -gt "$best" ]; then
      best=${#p}
      layer=${ranks[$i]}
    fi
  done
}

is_test_reset() { [[ $1 == platform/testing.h || $1 == platform/*_testing.h ]]; }

# "file:line:text" for every quoted include under the given folders.
includes() { grep -rnE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$@" 2>/dev/null; }

# One of those lines into $file, $number and $target (the quoted header);
# false when the header is not the platform's.
platform_include() {
  local rest=${1#*:}
  file=${1%%:*}
  number=${rest%%:*}
  target=""
  [[ ${rest#*:} =~ \"([^\"]*)\" ]] && target=${BASH_REMATCH[1]}
  [[ $target == platform/* ]]
}

while IFS= read -r hit; do
  platform_include "$hit" || continue
  layer_of "${file#platform/}"
  from_rank=$layer
  layer_of "${target#platform/}"
  to_rank=$layer
  if [ -z "$from_rank" ]; then
    fault "$file:$number" "the file is in no layer of platform/README.md"
    continue
  fi
  if [ -z "$to_rank" ]; then
    fault "$file:$number" "$target is in no layer of platform/README.md"
    continue
  fi
  if [ "$to_rank" -gt "$from_rank" ]; then
    fault "$file:$number" "includes $target, a layer above its own ($to_rank > $from_rank)"
  fi
  if is_test_reset "$target" && [ "$file" != platform/testing.h ] && [ "$(dirname "$file")" != "$(dirname "$target")" ]; then
    fault "$file:$number" "includes the test resets $target"
  fi
done < <(includes platform)

while IFS= read -r hit; do
  platform_include "$hit" || continue
  if is_test_reset "$target"; then
    fault "$file:$number" "includes the test resets $target"
  elif [[ $file == app/* && $target != platform/dos/* && $target != platform/process/* ]]; then
    fault "$file:$number" "the application includes $target: beyond the DOS runtime it goes through the kit"
  elif [[ $file == kit/* && $target == platform/console/* && $file != "$kit_console_place" ]]; then
    fault "$file:$number" "includes $target: the kit reaches the local console through $kit_console_place"
  fi
done < <(includes app kit tools)

system_include='^[[:space:]]*#[[:space:]]*include[[:space:]]*<[^>]*(\.h|/)[^>]*>'
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  header=$(sed -E 's/^[^<]*(<[^>]*>).*/\1/' <<<"${rest#*:}")
  if [[ $file == app/* ]]; then
    name=${header#<}
    [[ ${name%>} =~ ^($app_headers)$ ]] && continue
    fault "$file:${rest%%:*}" "includes a header of the system, $header: the application reaches the operating system through the platform"
  else
    fault "$file:${rest%%:*}" "includes a header that is not C++'s: $header"
  fi
done < <(grep -rnE --include='*.cpp' --include='*.h' "$system_include" kit app)

# A call is looked for in the code of a line, its texts in quotes emptied,
# before any comment.
posix_call="^([^/]|/[^/])*(^|[^A-Za-z0-9_.>:])(::)?($posix_calls)[[:space:]]*\\("
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  code=$(sed -E 's/"([^"\\]|\\.)*"/""/g' <<<"${rest#*:}")
  [[ $code =~ $posix_call ]] || continue
  fault "$file:${rest%%:*}" "makes a POSIX call: $(sed -E 's/^[[:space:]]*//' <<<"${rest#*:}")"
done < <(grep -rnE --include='*.cpp' --include='*.h' "$posix_call" kit app)

if [ "$faults" -ne 0 ]; then
  echo "$faults include order fault(s)"
  exit 1
fi
exit 0
