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

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

constexpr int IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240, NOP = 241, GA = 249;
constexpr int BINARY = 0, ECHO_ = 1, SGA = 3, TTYPE = 24, NAWS = 31;

const std::vector<FilterCase>& Cases() {
  static const std::vector<FilterCase> cases = {
      {"plain data", "abc", "abc", ""},
      {"doubled FFh is one data byte", "a" + Bytes({IAC, IAC}) + "b",
       "a\xFF"
       "b",
       ""},
      {"CR LF is one CR", "a\r\nb", "a\rb", ""},
      {"CR NUL is one CR", std::string("a\r\0b", 4), "a\rb", ""},
      {"two CRs then LF", "\r\r\n", "\r\r", ""},
      {"LF alone stays", "a\nb", "a\nb", ""},
      {"NUL alone stays", std::string("a\0b", 3), std::string("a\0b", 3), ""},
      {"commands are removed", "a" + Bytes({IAC, NOP}) + "b" + Bytes({IAC, GA}), "ab", ""},
      {"CR LF around a command", "\r" + Bytes({IAC, NOP}) + "\nx", "\rx", ""},
      {"subnegotiation removed", "a" + Bytes({IAC, SB, TTYPE, 0}) + "xterm" + Bytes({IAC, SE}) + "z", "az", ""},
      {"FFh doubled inside a subnegotiation", Bytes({IAC, SB, NAWS, 0, IAC, IAC, 0, 24, IAC, SE}) + "q", "q", ""},
      {"DO ECHO is accepted once", Bytes({IAC, DO, ECHO_, IAC, DO, ECHO_}), "", Bytes({IAC, WILL, ECHO_})},
      {"DO SGA and DO BINARY accepted", Bytes({IAC, DO, SGA, IAC, DO, BINARY}), "",
       Bytes({IAC, WILL, SGA, IAC, WILL, BINARY})},
      {"other DO refused", Bytes({IAC, DO, TTYPE}), "", Bytes({IAC, WONT, TTYPE})},
      {"other WILL refused", Bytes({IAC, WILL, NAWS}), "", Bytes({IAC, DONT, NAWS})},
      {"WILL ECHO from the client refused", Bytes({IAC, WILL, ECHO_}), "", Bytes({IAC, DONT, ECHO_})},
      {"WILL SGA accepted once", Bytes({IAC, WILL, SGA, IAC, WILL, SGA}), "", Bytes({IAC, DO, SGA})},
      {"WILL BINARY accepted", Bytes({IAC, WILL, BINARY}), "", Bytes({IAC, DO, BINARY})},
      {"DONT on an option that is off is not answered", Bytes({IAC, DONT, ECHO_}), "", ""},
      {"WONT on an option that is off is not answered", Bytes({IAC, WONT, SGA}), "", ""},
      {"DO then DONT", Bytes({IAC, DO, ECHO_, IAC, DONT, ECHO_, IAC, DONT, ECHO_}), "",
       Bytes({IAC, WILL, ECHO_, IAC, WONT, ECHO_})},
      {"WILL then WONT", Bytes({IAC, WILL, SGA, IAC, WONT, SGA, IAC, WONT, SGA}), "",
       Bytes({IAC, DO, SGA, IAC, DONT, SGA})},
      {"negotiation amid data", "he" + Bytes({IAC, DO, ECHO_}) + "llo\r\n", "hello\r", Bytes({IAC, WILL, ECHO_})},
      {"unclosed subnegotiation ends at the next command", Bytes({IAC, SB, TTYPE, 1, IAC, DO, SGA}) + "k", "k",
       Bytes({IAC, WILL, SGA})},
  };
  return cases;
}

TEST(TelnetFilter, EveryCaseSplitAtEveryPosition) {
  for (const FilterCase& c : Cases()) {
    for (std::size_t split = 0; split <= c.input.size(); ++split) {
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
  std::string input = Bytes({IAC, DO, ECHO_, IAC, WILL, SGA, IAC, DO, TTYPE});
  filter.Receive(std::span(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()), data, replies);
  EXPECT_TRUE(filter.Local(ECHO_));
  EXPECT_TRUE(filter.Remote(SGA));
  EXPECT_FALSE(filter.Local(TTYPE));
  EXPECT_FALSE(filter.Remote(ECHO_));
}

TEST(TelnetFilter, EncodeDoublesFFh) {
  std::string out;
  TelnetFilter::Encode('a', out);
  TelnetFilter::Encode(0xFF, out);
  TelnetFilter::Encode(0, out);
  EXPECT_EQ(out, std::string("a\xFF\xFF\0", 4));
}

}  // namespace
