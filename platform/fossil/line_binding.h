// What a port is bound to, as QU_COMn names it.
#pragma once

#include <optional>
#include <string>

namespace fossil {

enum class LineKind { Stdio, Descriptor, Device, Tcp, None };

// What a port is bound to: the kind of line and where to find it.
struct LineBinding {
  LineKind kind = LineKind::Stdio;
  int fd = -1;                 // Descriptor
  std::string path;            // Device
  std::string host;            // Tcp
  std::string service;         // Tcp
  std::optional<bool> telnet;  // "telnet" or "raw" given
};

// Reads a binding ("stdio", "fd:N", "/dev/...", "tcp:HOST:PORT", "none",
// each optionally followed by ",telnet" or ",raw"); an empty text is
// stdio. Nothing for a binding that makes no sense.
std::optional<LineBinding> ParseLineBinding(const std::string& text);

// Why a text that ParseLineBinding refuses is no binding.
constexpr const char* NotALine = "not a line (stdio, fd:N, a device path, tcp:HOST:PORT or none, then ,telnet or ,raw)";

}  // namespace fossil
