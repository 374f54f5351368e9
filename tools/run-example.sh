#!/usr/bin/env bash
# Runs the door on the example board, in local mode, on this terminal.
#
#   tools/run-example.sh BUILD_DIR
#
# The example board (examples/board) is copied afresh to BUILD_DIR/example-board
# each time, so the example itself never changes. There the user list is built
# from users.txt with BUILD_DIR/userlist, the message directory MSG is made, and
# BUILD_DIR/mirabex is started as the board would start it for a local call:
# the sysop's screen is drawn on this terminal, and the key at the closing
# prompt is read from this keyboard. Afterwards the sysop message file is shown.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 1
fi
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
door="$build/mirabex"
userlist="$build/userlist"
for program in "$door" "$userlist"; do
  if [ ! -x "$program" ]; then
    echo "$program is missing; build first (make build)" >&2
    exit 1
  fi
done

board="$build/example-board"
rm -rf "$board"
mkdir -p "$board"
cp -R "$here/examples/board/." "$board/"
mkdir -p "$board/MSG"
"$userlist" make "$board/users.txt" "$board/user.lst" >/dev/null

if [ ! -t 0 ] || [ ! -t 1 ]; then
  echo "Note: this is best run on a terminal; the door waits for a key at its closing prompt." >&2
fi

# The door's files are code page 437 with CR LF line ends; shown as this
# terminal's text.
show_text() {
  if command -v iconv >/dev/null 2>&1; then
    tr -d '\r' <"$1" | iconv -f CP437 -t UTF-8
  else
    tr -d '\r' <"$1" | cat -v
  fi
}

set +e
(cd "$board" && QU_CONSOLE=stdio QU_SCREEN="$board/screen.txt" "$door" 1)
status=$?
set -e

echo
echo "The door ended with exit code $status."
echo "Board directory:      $board"
if [ -f "$board/screen.txt" ]; then
  echo "The final screen:     $board/screen.txt"
  if [ -t 1 ]; then
    # The door drew on this terminal's alternate screen, which is gone now:
    # its last state, without trailing blanks and empty rows.
    echo "----------------------------------------------------------------------"
    head -n 25 "$board/screen.txt" | sed 's/ *$//' | awk '{ rows[NR] = $0; if ($0 != "") last = NR }
      END { for (i = 1; i <= last; i++) print rows[i] }'
    echo "----------------------------------------------------------------------"
  fi
fi
message="$board/MSG/user1.msg"
if [ -f "$message" ]; then
  echo "Sysop message file:   $message"
  echo "----------------------------------------------------------------------"
  show_text "$message"
  echo "----------------------------------------------------------------------"
else
  echo "The sysop message file $message was not written."
fi
if [ -f "$board/PROG_ERR.LOG" ]; then
  echo "Error log:            $board/PROG_ERR.LOG"
  show_text "$board/PROG_ERR.LOG"
fi
exit "$status"
