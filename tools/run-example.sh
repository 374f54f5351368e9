#!/usr/bin/env bash
# Runs the door on the example board, in local mode, on this terminal.
#
#   tools/run-example.sh BUILD_DIR [BOARD_DIR]
#
# BOARD_DIR, when given, must not exist yet or be empty; by default it is
# BUILD_DIR/example-board, made afresh.
#
# The example board (examples/board) is copied afresh to BUILD_DIR/example-board
# each time, so the example itself never changes. There the user list is built
# from users.txt with BUILD_DIR/userlist, the message directory MSG is made, and
# BUILD_DIR/mirabex is started as the board would start it for a local call:
# the sysop's screen is drawn on this terminal, and the key at the closing
# prompt is read from this keyboard. Afterwards the door's exit code is told in
# words and the sysop message file is shown; the script itself ends with 0
# whatever the door's code, which is part of what it shows.
#
# NAME="J.R. EWING" (in the environment, or `make run NAME="J.R. EWING"`)
# calls as another caller: lines 7 and 8 of the copy's DORINFO1.DEF become the
# name's first word and the rest, and a name that is not yet a user of
# users.txt is added to the copy's user list. J.R. EWING is user 4 there, whose
# name has the illegal characters the name test reports.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 BUILD_DIR [BOARD_DIR]" >&2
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

board="${2:-$build/example-board}"
if [ $# -eq 2 ] && [ -e "$board" ] && [ -n "$(ls -A "$board")" ]; then
  echo "$board is not empty; the example board is made in a new directory" >&2
  exit 1
fi
rm -rf "$board"
mkdir -p "$board"
cp -R "$here/examples/board/." "$board/"
mkdir -p "$board/MSG"
name="${NAME:-}"
if [ -n "$name" ]; then
  first="${name%% *}"
  last=""
  [ "$first" != "$name" ] && last="${name#* }"
  # The drop file keeps its CR LF line ends.
  awk -v first="$first" -v last="$last" 'BEGIN { ORS = "\r\n" } { sub(/\r$/, "") }
    NR == 7 { $0 = first } NR == 8 { $0 = last } { print }' "$board/DORINFO1.DEF" >"$board/DORINFO1.tmp"
  mv "$board/DORINFO1.tmp" "$board/DORINFO1.DEF"
  if ! grep -v '^#' "$board/users.txt" | cut -d'|' -f2 | grep -qixF -- "$name"; then
    next=$(grep -v '^#' "$board/users.txt" | cut -d'|' -f1 | sort -n | tail -n 1)
    echo "$((next + 1))|$name|$name||" >>"$board/users.txt"
  fi
  echo "Calling as $name."
fi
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

# The door's own words for its exit codes, from its usage.
meaning=$("$door" --help | awk -v code="$status" '/^Exit codes:/ { table = 1; next }
  table && $1 == code { $1 = ""; sub(/^ +/, ""); print; exit }')
if [ -z "$meaning" ] && [ "$status" -gt 9 ] && [ "$status" -lt 255 ]; then
  meaning="run-time error $status, see PROG_ERR.LOG"
fi

echo
echo "The door ended with exit code $status${meaning:+ ($meaning)}."
echo "Board directory:      $board"
if [ -f "$board/screen.txt" ]; then
  # The door leaves its last screen on this terminal when it ends; the file
  # keeps it too, with each cell's colours.
  echo "The final screen:     $board/screen.txt"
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
if [ -f "$board/MIRABEX.LOG" ]; then
  echo "Door log:             $board/MIRABEX.LOG"
  show_text "$board/MIRABEX.LOG"
fi
