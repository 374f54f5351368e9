/*
 * Makes a displayable copy of a record's text, its length unchanged.
 */
#include "app/record_text.h"

Text255 ShownRecordText(std::string_view stored) {
  Text255 shown = stored;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // Where char is signed, bytes from 80h up would otherwise compare as less than 20h and be
    // replaced.
    const auto c = static_cast<unsigned char>(shown[i]);
    if (c < 0x20 || c == 0x7F) shown[i] = '?';
  }
  return shown;
}
