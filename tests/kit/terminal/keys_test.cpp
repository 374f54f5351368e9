/*
 * Reads keys from a caller on a socket line and from a keyboard fed with injected bytes. Input
 * already waiting is returned at once; otherwise the read waits on the fake clock, whose on_wait
 * hook delivers the input at a chosen wait. ReadAnyKey looks at the line first and returns scan
 * codes, while GetKey takes the local key first and acts on the sysop's keys itself. Remote() or
 * Local() has to run before any read, as it sets the session mode and opens the port.
 */
#include <gtest/gtest.h>

#include <string>

#include "kit/session/session_state.h"
#include "kit/terminal/fossil_port.h"
#include "kit/terminal/input.h"
#include "platform/keyboard/keyboard.h"
#include "platform/testing.h"
#include "tests/kit/terminal/terminal_fixture.h"

namespace {

using KeyTest = TerminalTest;

// Terminal bytes of the sysop's extended keys.
constexpr const char* F1 = "\x1BOP";
constexpr const char* F5 = "\x1B[15~";
constexpr const char* F9 = "\x1B[20~";
constexpr const char* F10 = "\x1B[21~";
// Split in two because d is a hex digit: in a single literal the escape would run on into 0x1BD,
// too large for a char.
constexpr const char* AltD =
    "\x1B"
    "d";
constexpr const char* ArrowUp = "\x1B[A";

TEST_F(KeyTest, ReadAnyKeyTakesWhatIsAlreadyWaitingLineFirst) {
  Remote();
  keyboard::InjectForTest("L");
  CallerTypes("c");
  EXPECT_EQ(ReadAnyKey(), 'c');
  EXPECT_EQ(ReadAnyKey(), 'L');
  EXPECT_EQ(clock.waits, 0);
}

TEST_F(KeyTest, ReadAnyKeyGivesTheScanCodeOfAnExtendedKey) {
  Remote();
  keyboard::InjectForTest(F1);
  EXPECT_EQ(ReadAnyKey(), '\x3B');
  clock.on_wait = [](int) { keyboard::InjectForTest(ArrowUp); };
  EXPECT_EQ(ReadAnyKey(), '\x48');
  EXPECT_FALSE(Session.WaitingForKey);
}

TEST_F(KeyTest, ReadAnyKeyPrefersTheCallerWhenBothArriveInOnePass) {
  Remote();
  clock.on_wait = [this](int) {
    // Both keys land in the third wait, so the next pass finds them together and only the order of
    // the checks decides.
    if (clock.waits != 3) return;
    CallerTypes("c");
    keyboard::InjectForTest("L");
  };
  EXPECT_EQ(ReadAnyKey(), 'c');
  EXPECT_EQ(clock.waits, 3);
  EXPECT_FALSE(keyboard::KeyPressed());  // the local key was read and dropped
  EXPECT_FALSE(DataReady());
  EXPECT_FALSE(Session.WaitingForKey);
}

TEST_F(KeyTest, GetKeyPrefersTheLocalKeyWhenBothArriveInOnePass) {
  Remote();
  clock.on_wait = [this](int) {
    if (clock.waits != 2) return;
    CallerTypes("c");
    keyboard::InjectForTest("L");
  };
  EXPECT_EQ(GetKey(), 'L');
  EXPECT_TRUE(DataReady());  // the caller's character waits for the next read
  EXPECT_EQ(GetKey(), 'c');
  EXPECT_EQ(clock.waits, 2);
}

TEST_F(KeyTest, GetKeyPassesAZeroByteFromTheCaller) {
  Remote();
  // The explicit length keeps the zero byte; built from the literal alone, the view would end
  // before it and be empty.
  clock.on_wait = [this](int) { CallerTypes(std::string_view("\0", 1)); };
  EXPECT_EQ(GetKey(), '\0');
  EXPECT_FALSE(Session.WaitingForKey);
}

TEST_F(KeyTest, GetKeyInALocalSessionReadsTheKeyboard) {
  Local();
  clock.on_wait = [this](int) {
    if (clock.waits == 2) keyboard::InjectForTest("y");
  };
  EXPECT_EQ(GetKey(), 'y');
  EXPECT_EQ(clock.waits, 2);
}

struct SysopKeyCase {
  std::string keys;
  bool status_on;
  std::uint8_t page;
};

class SysopKeyTest : public TerminalTest, public ::testing::WithParamInterface<SysopKeyCase> {};

// The sysop's keys do not end GetKey, so a plain q follows to make it return. From page 2 with the
// line on, F10 turns the line off yet still records page 10, F10 then F1 turns it on again at page
// 1, and the arrow changes nothing.
TEST_P(SysopKeyTest, FunctionKeysChooseTheStatusPage) {
  const SysopKeyCase& c = GetParam();
  Remote();
  Session.StatusLineOn = true;
  Session.StatusLinePage = 2;
  keyboard::InjectForTest(c.keys + "q");
  EXPECT_EQ(GetKey(), 'q');
  EXPECT_EQ(Session.StatusLineOn, c.status_on);
  EXPECT_EQ(Session.StatusLinePage, c.page);
  EXPECT_TRUE(Session.SnoopOn);
  EXPECT_EQ(Sent(), "");
}

INSTANTIATE_TEST_SUITE_P(Keys, SysopKeyTest,
                         ::testing::Values(SysopKeyCase{F1, true, 1}, SysopKeyCase{"\x1BOR", true, 3},
                                           SysopKeyCase{F5, true, 5}, SysopKeyCase{F9, true, 9},
                                           SysopKeyCase{F10, false, 10}, SysopKeyCase{std::string(F10) + F1, true, 1},
                                           SysopKeyCase{ArrowUp, true, 2}, SysopKeyCase{"\x1B[6~", true, 2}));

TEST_F(KeyTest, SysopKeyArrivingDuringTheWaitIsHandledAndTheWaitGoesOn) {
  Remote();
  clock.on_wait = [this](int) {
    if (clock.waits == 2) keyboard::InjectForTest(F5);
    // The arrow has no action here but must not end the read either; only the caller's character
    // at the sixth wait does.
    if (clock.waits == 4) keyboard::InjectForTest(ArrowUp);
    if (clock.waits == 6) CallerTypes("c");
  };
  EXPECT_EQ(GetKey(), 'c');
  EXPECT_EQ(Session.StatusLinePage, 5);
  EXPECT_TRUE(Session.StatusLineOn);
  EXPECT_EQ(clock.waits, 6);
}

TEST_F(KeyTest, AltDFlipsTheEchoOfARemoteSession) {
  Remote();
  keyboard::InjectForTest(std::string(AltD) + "1");
  EXPECT_EQ(GetKey(), '1');
  EXPECT_FALSE(Session.SnoopOn);
  keyboard::InjectForTest(std::string(AltD) + "2");
  EXPECT_EQ(GetKey(), '2');
  EXPECT_TRUE(Session.SnoopOn);
}

TEST_F(KeyTest, AltDSetsTheEchoOfALocalSession) {
  Local();
  keyboard::InjectForTest(std::string(AltD) + "1");
  EXPECT_EQ(GetKey(), '1');
  EXPECT_TRUE(Session.SnoopOn);
  // Switched off by hand, because a key that sets the echo shows its effect only when the echo was
  // off.
  Session.SnoopOn = false;
  keyboard::InjectForTest(std::string(AltD) + "2");
  EXPECT_EQ(GetKey(), '2');
  EXPECT_TRUE(Session.SnoopOn);
}

TEST_F(KeyTest, SysopKeysReachReadAnyKeyAsScanCodesOnly) {
  Remote();
  keyboard::InjectForTest(F5);
  EXPECT_EQ(ReadAnyKey(), '\x3F');
  EXPECT_EQ(Session.StatusLinePage, 1);
  EXPECT_FALSE(Session.StatusLineOn);
}

TEST_F(KeyTest, PromptKeyRubsThePromptOut) {
  Remote();
  clock.on_wait = [this](int) { CallerTypes("k"); };
  PromptKey("Press", 14);
  // Five letters take five rub-outs of back, blank, back, 15 bytes in all. No colour sequence
  // follows them, so 14 stays current.
  const std::string expected = Esc("[0;1;33;40m") + "Press" + "\b \b\b \b\b \b\b \b\b \b";
  EXPECT_EQ(Sent(), expected);
  EXPECT_EQ(Shown(), expected);
  EXPECT_EQ(ScreenRow(1), "");
  EXPECT_FALSE(DataReady());
  EXPECT_EQ(Session.CurrentForeground, 14);
}

}  // namespace
