// A short message ("telegram") for a Synchronet user, the way the board
// delivers one: appended to DATA_DIR/msgs/NNNN.msg (NNNN the user number in
// four digits, 0001.msg the sysop's), created when missing, whole in one
// write. The board shows the file at the user's next logon and then empties
// it; another message already waiting there is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The widest line of a telegram: the board shows telegrams on an 80-column
// screen and breaks a longer line where it reaches column 80, mid-word.
constexpr std::size_t TelegramWidth = 79;

// The telegram file of a user below the board's data directory (a Linux path).
std::string TelegramFile(std::string_view data_dir, std::uint32_t user);

// A report (lines ended by CR LF) as a telegram: each line longer than
// TelegramWidth broken at its last blank that fits, its rest indented by two
// blanks (a word longer than a line is cut), and an empty line after the
// last, so that a message the board appends later stands apart from it.
std::string TelegramText(std::string_view report);

// Appends `text` to the file in one write, after an empty line when the
// file holds a message that does not end in one (the board shows waiting
// messages one after the other, with no gap of its own). Empty on success,
// else why not: the file is taken only when it is a regular file (never a
// link or a FIFO, which could block), and a write the disk could not take
// whole is cut back when no other message followed it meanwhile.
std::string AppendTelegram(const std::string& file, std::string_view text);
