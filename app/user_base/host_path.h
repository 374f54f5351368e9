// The Linux path of a user base named by a Linux or a DOS name, and the
// open of a base that is read as a file.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/dos/sequential_file.h"

// A name from the root ("/") is a Linux path as it is; any other is
// resolved as the door resolves DOS names (relative ones from the working
// directory). False, with `reason` set, when the name's drive or directory does not exist.
bool HostPathOf(std::string_view name, std::string& path, std::string& reason);

// The base named `name` opened to be read from start to end. It never waits
// in the open, and reads only a regular file: a FIFO or a device in the
// base's place is an unreadable base. Null, with `reason` set, when it
// cannot be opened.
std::unique_ptr<dos::SequentialFile> OpenBaseFile(std::string_view name, std::string& reason);
