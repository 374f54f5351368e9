#include "platform/fossil/caller_charset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/cp437.h"

namespace {

using fossil::CallerCharset;
using fossil::CallerInput;

std::string Encoded(CallerCharset charset, std::string_view bytes) {
  std::string out;
  for (char c : bytes) fossil::EncodeForCaller(charset, static_cast<std::uint8_t>(c), out);
  return out;
}

TEST(CallerCharset, Utf8SendsTheUpperHalfAsItsCharactersAndTheRestAsItIs) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(Encoded(CallerCharset::Cp437, one), one);
    EXPECT_EQ(Encoded(CallerCharset::Utf8, one), byte < 0x80 ? one : cp437::ToUtf8(one));
  }
  // Control bytes and ANSI sequences keep their meaning.
  EXPECT_EQ(Encoded(CallerCharset::Utf8, "\x1B[0;1;33;40m\xFE Zo\x89\r\n\x07"),
            "\x1B[0;1;33;40m\xE2\x96\xA0 Zo\xC3\xAB\r\n\x07");
  EXPECT_EQ(Encoded(CallerCharset::Utf8, "\xC9\xCD\xBB\xFF"), "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xC2\xA0");
}

struct InputCase {
  std::vector<std::string> pieces;  // as they come from the line
  std::string taken;                // the bytes the door gets
};

TEST(CallerCharset, Utf8FromTheCallerIsTakenAsCodePage437) {
  const InputCase cases[] = {
      {{"Zo\xC3\xAB"}, "Zo\x89"},
      {{"Zo\xC3", "\xAB!"}, "Zo\x89!"},                // split inside a character
      {{"\xE2\x96", "", "\xA0"}, "\xFE"},              // three bytes in three pieces
      {{"\xE2\x82\xAC"}, "?"},                         // the euro sign: not in code page 437
      {{"\xE2\x98\xBA"}, "?"},                         // U+263A is 01h on the screen: never a control byte
      {{"\xC3x"}, "?x"},                               // cut short
      {{"\xAB"}, "?"},                                 // a stray continuation
      {{"\xC0\xAB"}, "??"},                            // an over-long form
      {{"\xED\xA0\x80"}, "?"},                         // a surrogate
      {{"\xF0\x9F\x98\x80"}, "?"},                     // outside the plane code page 437 lies in
      {{"\x1B[A\r\x7F\x03"}, "\x1B[A\r\x7F\x03"},      // control bytes and keys pass
      {{"\xC2\xA0\xC3\x9F\xCE\xA3"}, "\xFF\xE1\xE4"},  // no-break space, sharp s, capital sigma
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.taken);
    CallerInput utf8(CallerCharset::Utf8);
    std::string taken;
    for (const std::string& piece : c.pieces) utf8.Decode(piece, taken);
    EXPECT_EQ(taken, c.taken);

    CallerInput as_is(CallerCharset::Cp437);
    std::string same, all;
    for (const std::string& piece : c.pieces) {
      as_is.Decode(piece, same);
      all += piece;
    }
    EXPECT_EQ(same, all);
  }
}

}  // namespace
