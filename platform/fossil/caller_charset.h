// The character set of the caller's terminal, QU_CALLER_CHARSET: cp437 (the
// default) sends the door's bytes as they are, as a DOS caller's terminal
// takes them; utf8 sends every byte from 80h up as the UTF-8 form of its
// code page 437 character, and takes what the caller types as UTF-8. Bytes
// below 80h (text, control bytes, ANSI sequences) pass unchanged both ways.
// A text already in the caller's charset (a UTF-8 board's names to a UTF-8
// caller) goes out as it is, while the driver transmits as is
// (fossil::TransmitAsIs).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fossil {

enum class CallerCharset { Cp437, Utf8 };

// The setting's value; one it does not know (named at start-up) is read as
// cp437.
CallerCharset CallerCharsetSetting();
// A value of the setting, or nothing for one that names no character set.
std::optional<CallerCharset> ParseCallerCharset(std::string_view value);

// Appends one byte of the door's output as the caller's terminal takes it.
void EncodeForCaller(CallerCharset charset, std::uint8_t byte, std::string& out);

// UTF-8 from the caller back to code page 437 bytes. Input may be split
// anywhere: a character cut off at the end of one piece is finished by the
// next. A character code page 437 has no byte for from 80h up, a character
// whose byte is a control byte, and anything that is not UTF-8 become "?".
class CallerInput {
 public:
  explicit CallerInput(CallerCharset charset) : charset_(charset) {}

  void Decode(std::string_view input, std::string& out);

 private:
  void Finish(std::string& out);

  CallerCharset charset_;
  char32_t code_point_ = 0;
  int needed_ = 0;  // continuation bytes still to come
  int length_ = 0;  // the bytes of the character being read
};

}  // namespace fossil
