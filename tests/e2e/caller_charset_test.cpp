// QU_CALLER_CHARSET: the caller's bytes as a terminal on code page 437 takes
// them (the default, unchanged), and as a UTF-8 terminal takes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/cp437.h"
#include "tests/e2e/board_test.h"

namespace {

// The bytes as they reach a UTF-8 caller: every byte from 80h up as its
// character, every other byte as it is.
std::string AsUtf8(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      cp437::AppendGlyph(out, byte);
    }
  }
  return out;
}

class CallerCharsetTest : public BoardTest {};

TEST_F(CallerCharsetTest, AUserNameOfCodePage437ReachesAUtf8CallerAsUtf8) {
  std::vector<ListedUser> users = StandardUsers();
  users[1].name = "J\x84ne D\x94\xE1";  // Jäne Döß
  board.WriteUserList(users);

  DoorProcess as_is({.directory = board.Dir()});
  ASSERT_EQ(RunToTheEnd(as_is), 0) << as_is.Transcript();
  // The default: the bytes as they always were.
  const std::string cp437 = Opening + Finding(Yellow, "You used the same phone number as User#2 J\x84ne D\x94\xE1") +
                            NameTestHeading + "All done\r\n" + Prompt + Closing;
  EXPECT_EQ(Printable(MaskRows(as_is.Caller())), Printable(cp437));

  DoorProcess utf8({.directory = board.Dir(), .environment = {"QU_CALLER_CHARSET=utf8"}});
  ASSERT_EQ(RunToTheEnd(utf8), 0) << utf8.Transcript();
  EXPECT_EQ(Printable(MaskRows(utf8.Caller())), Printable(AsUtf8(cp437)));
  EXPECT_NE(utf8.Caller().find("User#2 J\xC3\xA4ne D\xC3\xB6\xC3\x9F\r\n"), std::string::npos);
  // The sysop's screen and files keep code page 437.
  EXPECT_EQ(MaskRows(utf8.Local()), MaskRows(as_is.Local()));
  EXPECT_EQ(board.Read("MIRABEX.LOG").find("Setting "), std::string::npos) << board.Read("MIRABEX.LOG");
}

TEST_F(CallerCharsetTest, ADisplayFilesArtReachesAUtf8CallerAsUtf8) {
  // A sysop's own notice in the in-use file's place, drawn in box characters.
  const std::string notice =
      "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB\r\n\xBA \xFE Closed \xBA\r\n\xC8\xCD\xCD\xCD\xCD\xCD"
      "\xCD\xCD\xCD\xBC\r\n";
  board.Write("MIRABEX.ON", notice);
  auto shown = [&](std::vector<std::string> environment) {
    DoorProcess door({.directory = board.Dir(), .environment = std::move(environment)});
    EXPECT_EQ(door.WaitForEnd(), 0) << door.Transcript();
    return door.Caller();
  };
  const std::string cp437 = shown({});
  EXPECT_EQ(Printable(cp437), Printable(Grey + ClearScreen + White + notice));
  EXPECT_EQ(Printable(shown({"QU_CALLER_CHARSET=utf8"})), Printable(AsUtf8(cp437)));
}

TEST_F(CallerCharsetTest, AValueItDoesNotKnowIsNamedAndTheBytesGoAsTheyAre) {
  std::vector<ListedUser> users = StandardUsers();
  users[1].name = "J\x84ne";
  board.WriteUserList(users);
  DoorProcess door({.directory = board.Dir(), .environment = {"QU_CALLER_CHARSET=latin1"}});
  ASSERT_EQ(RunToTheEnd(door), 0) << door.Transcript();
  EXPECT_NE(door.Caller().find("User#2 J\x84ne\r\n"), std::string::npos) << Printable(door.Caller());
  EXPECT_NE(board.Read("MIRABEX.LOG")
                .find("Setting QU_CALLER_CHARSET=latin1: neither cp437 nor utf8; the caller gets code page 437"),
            std::string::npos)
      << board.Read("MIRABEX.LOG");
}

}  // namespace
