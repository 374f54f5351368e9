// The Linux path of a user base named by a Linux or a DOS name.
#pragma once

#include <string>
#include <string_view>

// A name from the root ("/") is a Linux path as it is; any other is
// resolved as the door resolves DOS names (relative ones from the working
// directory). False, with `reason` set, when the name's drive or directory does not exist.
bool HostPathOf(std::string_view name, std::string& path, std::string& reason);
