/*
 * Splits a binding text at its commas, reads the options first, and then lets the part before the
 * first comma choose the kind of line and fill the fields that kind needs, giving nothing as soon
 * as a part does not fit.
 */
#include "platform/fossil/line_binding.h"

#include <charconv>
#include <string_view>

#include "platform/dos/ascii.h"

namespace fossil {

std::optional<LineBinding> ParseLineBinding(const std::string& text) {
  LineBinding binding;
  std::string_view rest = text;
  auto comma = rest.find(',');
  const std::string head(dos::WithoutBlanksAround(rest.substr(0, comma)));
  // Later options override earlier ones, so "stdio,telnet,raw" ends with telnet false. Empty
  // options are skipped, and with neither word given telnet stays unset.
  while (comma != std::string_view::npos) {
    rest = rest.substr(comma + 1);
    comma = rest.find(',');
    const std::string_view option = dos::WithoutBlanksAround(rest.substr(0, comma));
    if (dos::SameIgnoringCase(option, "telnet")) {
      binding.telnet = true;
    } else if (dos::SameIgnoringCase(option, "raw")) {
      binding.telnet = false;
    } else if (!option.empty()) {
      return std::nullopt;
    }
  }
  // An empty head is settled here, so head.front() further down has a character to read.
  if (head.empty() || dos::SameIgnoringCase(head, "stdio")) {
    binding.kind = LineKind::Stdio;
  } else if (dos::SameIgnoringCase(head, "none")) {
    binding.kind = LineKind::None;
  } else if (dos::StartsIgnoringCase(head, "fd:")) {
    std::string number = head.substr(3);
    int fd = -1;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), fd);
    // The number must fill the whole rest: "fd:3x" stops at the x and is refused.
    if (error != std::errc() || end != number.data() + number.size() || fd < 0) return std::nullopt;
    binding.kind = LineKind::Descriptor;
    binding.fd = fd;
  } else if (dos::StartsIgnoringCase(head, "tcp:")) {
    std::string address = head.substr(4);
    // The last colon divides, so a bracketed host keeps its own: "tcp:[x:y]:23" gives host "x:y"
    // and service "23".
    auto colon = address.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == address.size()) return std::nullopt;
    binding.kind = LineKind::Tcp;
    binding.host = address.substr(0, colon);
    binding.service = address.substr(colon + 1);
    if (binding.host.size() > 2 && binding.host.front() == '[' && binding.host.back() == ']') {
      binding.host = binding.host.substr(1, binding.host.size() - 2);
    }
  } else if (head.front() == '/') {
    binding.kind = LineKind::Device;
    binding.path = head;
  } else {
    return std::nullopt;
  }
  return binding;
}

}  // namespace fossil
