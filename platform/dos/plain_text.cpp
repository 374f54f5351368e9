/*
 * Copies a text with each control byte replaced, its length unchanged.
 */
#include "platform/dos/plain_text.h"

namespace dos {

std::string PlainText(std::string_view text) {
  std::string plain(text);
  for (char& c : plain) {
    if (IsControlByte(c)) c = ControlStandIn;
  }
  return plain;
}

}  // namespace dos
