/*
 * Checks the telnet filter by itself, without a driver or descriptor: Receive appends the caller's
 * data to one string and the negotiation answers to another. One table of cases feeds two tests
 * that cut the same input in different places, and the result must not depend on the cuts. That
 * holds only if the filter carries an unfinished command, a CR and the option state from one call
 * to the next.
 */
#include "platform/fossil/telnet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fossil::TelnetFilter;

struct FilterCase {
  const char* name;
  std::string input;
  std::string data;
  std::string replies;
};

// Keeps zero bytes, which would end a string built from a plain literal; 255 goes in as the single
// byte FFh.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

constexpr int Iac = 255, Dont = 254, Do = 253, Wont = 252, Will = 251, Sb = 250, Se = 240, Nop = 241, Ga = 249;
constexpr int Binary = 0, Echo = 1, Sga = 3, TerminalType = 24, WindowSize = 31;

// The expected strings cover the whole input. A LF or NUL after a CR is dropped even when a
// command stands between them. Options are answered only when their state changes or a request is
// refused: DO, DONT, DONT for ECHO gives WILL, WONT and then nothing.
const std::vector<FilterCase>& Cases() {
  static const std::vector<FilterCase> cases = {
      {"plain data", "abc", "abc", ""},
      {"doubled FFh is one data byte", "a" + Bytes({Iac, Iac}) + "b",
       "a\xFF"
       "b",
       ""},
      {"CR LF is one CR", "a\r\nb", "a\rb", ""},
      {"CR NUL is one CR", std::string("a\r\0b", 4), "a\rb", ""},
      {"two CRs then LF", "\r\r\n", "\r\r", ""},
      {"LF alone stays", "a\nb", "a\nb", ""},
      {"NUL alone stays", std::string("a\0b", 3), std::string("a\0b", 3), ""},
      {"commands are removed", "a" + Bytes({Iac, Nop}) + "b" + Bytes({Iac, Ga}), "ab", ""},
      {"CR LF around a command", "\r" + Bytes({Iac, Nop}) + "\nx", "\rx", ""},
      {"subnegotiation removed", "a" + Bytes({Iac, Sb, TerminalType, 0}) + "xterm" + Bytes({Iac, Se}) + "z", "az", ""},
      {"FFh doubled inside a subnegotiation", Bytes({Iac, Sb, WindowSize, 0, Iac, Iac, 0, 24, Iac, Se}) + "q", "q", ""},
      {"DO ECHO is accepted once", Bytes({Iac, Do, Echo, Iac, Do, Echo}), "", Bytes({Iac, Will, Echo})},
      {"DO SGA and DO BINARY accepted", Bytes({Iac, Do, Sga, Iac, Do, Binary}), "",
       Bytes({Iac, Will, Sga, Iac, Will, Binary})},
      {"other DO refused", Bytes({Iac, Do, TerminalType}), "", Bytes({Iac, Wont, TerminalType})},
      {"other WILL refused", Bytes({Iac, Will, WindowSize}), "", Bytes({Iac, Dont, WindowSize})},
      {"WILL ECHO from the client refused", Bytes({Iac, Will, Echo}), "", Bytes({Iac, Dont, Echo})},
      {"WILL SGA accepted once", Bytes({Iac, Will, Sga, Iac, Will, Sga}), "", Bytes({Iac, Do, Sga})},
      {"WILL BINARY accepted", Bytes({Iac, Will, Binary}), "", Bytes({Iac, Do, Binary})},
      {"DONT on an option that is off is not answered", Bytes({Iac, Dont, Echo}), "", ""},
      {"WONT on an option that is off is not answered", Bytes({Iac, Wont, Sga}), "", ""},
      {"DO then DONT", Bytes({Iac, Do, Echo, Iac, Dont, Echo, Iac, Dont, Echo}), "",
       Bytes({Iac, Will, Echo, Iac, Wont, Echo})},
      {"WILL then WONT", Bytes({Iac, Will, Sga, Iac, Wont, Sga, Iac, Wont, Sga}), "",
       Bytes({Iac, Do, Sga, Iac, Dont, Sga})},
      {"negotiation amid data", "he" + Bytes({Iac, Do, Echo}) + "llo\r\n", "hello\r", Bytes({Iac, Will, Echo})},
      {"unclosed subnegotiation ends at the next command", Bytes({Iac, Sb, TerminalType, 1, Iac, Do, Sga}) + "k", "k",
       Bytes({Iac, Will, Sga})},
  };
  return cases;
}

TEST(TelnetFilter, EveryCaseSplitAtEveryPosition) {
  for (const FilterCase& c : Cases()) {
    // Split 0 and the full size hand one call an empty span. For the doubled FFh, split 2 puts one
    // IAC in each call.
    for (std::size_t split = 0; split <= c.input.size(); ++split) {
      // An option left on by an earlier round would get no answer, so each split needs a new
      // filter.
      TelnetFilter filter;
      std::string data, replies;
      auto bytes = reinterpret_cast<const std::uint8_t*>(c.input.data());
      filter.Receive(std::span(bytes, split), data, replies);
      filter.Receive(std::span(bytes + split, c.input.size() - split), data, replies);
      EXPECT_EQ(data, c.data) << c.name << ", split at " << split;
      EXPECT_EQ(replies, c.replies) << c.name << ", split at " << split;
    }
  }
}

TEST(TelnetFilter, EveryCaseOneByteAtATime) {
  for (const FilterCase& c : Cases()) {
    TelnetFilter filter;
    std::string data, replies;
    for (char ch : c.input) {
      auto byte = static_cast<std::uint8_t>(ch);
      filter.Receive(std::span(&byte, 1), data, replies);
    }
    EXPECT_EQ(data, c.data) << c.name;
    EXPECT_EQ(replies, c.replies) << c.name;
  }
}

TEST(TelnetFilter, KeepsTheNegotiatedState) {
  TelnetFilter filter;
  std::string data, replies;
  std::string input = Bytes({Iac, Do, Echo, Iac, Will, Sga, Iac, Do, TerminalType});
  filter.Receive(std::span(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()), data, replies);
  // DO sets an option on the filter's own side, WILL on the client's; the refused terminal type
  // stays off.
  EXPECT_TRUE(filter.Local(Echo));
  EXPECT_TRUE(filter.Remote(Sga));
  EXPECT_FALSE(filter.Local(TerminalType));
  EXPECT_FALSE(filter.Remote(Echo));
}

TEST(TelnetFilter, EncodeDoublesFFh) {
  std::string out;
  TelnetFilter::Encode('a', out);
  TelnetFilter::Encode(0xFF, out);
  TelnetFilter::Encode(0, out);
  // The explicit length keeps the final NUL in the comparison.
  EXPECT_EQ(out, std::string("a\xFF\xFF\0", 4));
}

}  // namespace
