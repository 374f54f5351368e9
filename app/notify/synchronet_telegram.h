// A short message ("telegram") for a Synchronet user, the way the board
// delivers one: appended to DATA_DIR/msgs/NNNN.msg (NNNN the user number in
// four digits, 0001.msg the sysop's), created when missing, whole in one
// write. The board shows the file at the user's next logon and then empties
// it; another message already waiting there is kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The telegram file of a user below the board's data directory (a Linux path).
std::string TelegramFile(std::string_view data_dir, std::uint32_t user);

// Appends `text` to the file in one write. Empty on success, else why not:
// the file is taken only when it is a regular file (never a link or a
// FIFO, which could block), and a write the disk could not take whole is
// cut back when no other message followed it meanwhile.
std::string AppendTelegram(const std::string& file, std::string_view text);
