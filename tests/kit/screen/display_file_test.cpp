/*
 * Shows small files through ShowFile and compares, byte for byte, what reaches the local screen
 * and, in the remote tests, the caller's end of a socket pair. The base fixture sets up a local
 * session on a fake clock whose wait hook records the output so far and types the next scripted
 * key, so prompts and pauses run without real delay. Shown gathers the whole output of a test, and
 * cases that share a test cut off what came before them by its length. The derived fixtures add a
 * caller with known data for the code tables, or replace the local session by a bound port.
 */
#include "kit/screen/display_file.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kit/session/session_state.h"
#include "kit/terminal/fossil_port.h"
#include "platform/console/bios_console.h"
#include "platform/console/console.h"
#include "platform/fossil/driver.h"
#include "platform/keyboard/keyboard.h"
#include "platform/process/termination.h"
#include "platform/testing.h"
#include "platform/video/video.h"
#include "platform/wiring/wiring.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fresh_platform.h"
#include "tests/support/local_screen.h"
#include "tests/support/temp_dir.h"

namespace {

// A backspace, a blank and a backspace wipe one character. Both page prompts, "---PAUSED---" and
// "More? (Y,n) ", are 12 characters long, hence the count of 12 in the tests.
std::string Erased(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "\b \b";
  return out;
}

// Both ends are included, so Lines(11, 11) is one line.
std::string Lines(int first, int last) {
  std::string out;
  for (int i = first; i <= last; ++i) out += "L" + std::to_string(i) + "\r\n";
  return out;
}

// A local session (keys typed on the local keyboard, the local screen
// captured from the console) in a fresh directory, on a clock that only
// moves when someone waits. Keys are typed one at a time as the door
// waits: at every wait, what the local screen got so far is noted and the
// next key of the script is typed.
class ShowFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    proc::ResetForTest();
    wiring::Connect();  // as at start-up: a pause shows what was written first
    SetSessionDefaults();
    Session.UseExitInfo = false;
    Session.LocalMode = true;
    Session.MinutesLeft = 60;
    Session.VideoSegment = 0xB800;
    Session.VideoOffset = 0;
    Session.SnowCheck = false;
    video::ResetVideoForTest("VGA");
    keyboard::ResetKeyboardForTest();
    local_.emplace();
    clock_.Install();
    clock_.on_wait = [this](int) {
      // Each entry holds the output from the start of the test, not just the new part. Storing it
      // back in shown_ keeps the bytes this drain has taken, which Shown would otherwise miss.
      seen_at_waits_.push_back(shown_ + Drain());
      shown_ = seen_at_waits_.back();
      // One key for each wait: a key that a prompt ignores leads to another wait, which types the
      // next one. With the script empty, a wait for a key gets none from here.
      if (!keys_.empty()) {
        keyboard::InjectForTest(keys_.front());
        keys_.pop_front();
      }
    };
  }
  void TearDown() override {
    local_.reset();
    FreshPlatform();
  }

  std::string Drain() { return local_->Take(); }
  // Everything the local screen was given since the test began.
  std::string Shown() {
    shown_ += Drain();
    return shown_;
  }

  // Shows a file and reports the end of the process, if one came.
  int Show(std::uint8_t text_colour, std::uint8_t pause_mode, std::uint8_t prompt_colour, const std::string& name,
           const std::string& directory = "") {
    try {
      ShowFile(text_colour, pause_mode, prompt_colour, name, directory);
    } catch (const proc::ProcessEnd& end) {
      return end.code;
    }
    // No exit code is expected to be negative, so -1 marks a normal return and stays distinct from
    // an end with code 0.
    return -1;
  }

  TempDir dir_;
  FakeClock clock_{1994, 3, 1, 12, 0, 0};
  // Optional, so that the capture can begin after the platform resets in SetUp and end before the
  // platform is refreshed in TearDown.
  std::optional<LocalScreen> local_;
  std::deque<std::string> keys_;
  std::vector<std::string> seen_at_waits_;
  std::string shown_;
};

TEST(AddBackslash, AddsOneWhenMissing) {
  EXPECT_EQ(AddBackslash("C:\\BBS").Str(), "C:\\BBS\\");
  EXPECT_EQ(AddBackslash("C:\\BBS\\").Str(), "C:\\BBS\\");
  EXPECT_EQ(AddBackslash("").Str(), "\\");
}

struct CodeCase {
  std::string line;      // one line of a display file
  std::string expected;  // what the caller sees of it
};

class CodeTableTest : public ShowFileTest {
 protected:
  void SetUp() override {
    ShowFileTest::SetUp();
    Session.UserName = "JOHN SMITH";
    Session.UserFirstName = "JOHN";
    Session.UserLocation = "NEW YORK, NY";
    Session.MinutesLeft = 17;
    Session.BaudText = "2400 BAUD,N,8,1";
    Session.FlagText[0] = "X-X-----";
    Session.FlagText[3] = "-------X";
  }
  // Colour, pause mode and prompt colour are all 0, so neither a colour sequence nor a page prompt
  // mixes with the output of the codes. The same file is rewritten for each case, and the length
  // taken beforehand cuts off the earlier output.
  void Check(const std::vector<CodeCase>& cases) {
    for (const CodeCase& c : cases) {
      TempDir::Write("CODES.TXT", c.line + "\r\n");
      const std::size_t before = Shown().size();
      EXPECT_EQ(Show(0, 0, 0, "CODES.TXT"), -1);
      EXPECT_EQ(Shown().substr(before), c.expected) << "line: " << c.line;
    }
  }
};

// Without the record, the codes that need it show N/A, while those fed by the session or the clock
// still work. Code 06h gives names in mixed case and 0Bh as they stand: W shows "John" after the
// one and "JOHN" after the other. The literals are split because a hex escape takes in all hex
// digits that follow: "\x06A" would be one character.
TEST_F(CodeTableTest, CodesWithoutExitInfo) {
  Check({
      {"<\x06"
       "A>",
       "<John Smith>\r\n"},
      {"<\x06"
       "B>",
       "<New York, Ny>\r\n"},
      {"<\x06"
       "C>",
       "<Hidden>\r\n"},
      {"<\x06"
       "W>",
       "<John>\r\n"},
      {"<\x06"
       "X>",
       "<NO>\r\n"},
      {"<\x06"
       "a>",
       "<N/A>\r\n"},
      {"<\x06"
       "%>",
       "<N/A>\r\n"},
      {"<\x06"
       "D>",
       "<N/A>\r\n"},
      {"<\x06"
       "H>",
       "<N/A>\r\n"},
      {"<\x06"
       "L>",
       "<N/A>\r\n"},
      {"<\x06"
       "Y>",
       "<N/A>\r\n"},
      {"<\x06"
       "3>",
       "<N/A>\r\n"},
      {"<\x06<>", "<N/A>\r\n"},
      {"<\x0B"
       "A>",
       "<N/A>\r\n"},
      {"<\x0B"
       "B>",
       "<N/A>\r\n"},
      {"<\x0B"
       "Q>",
       "<N/A>\r\n"},
      {"<\x0B"
       "F>",
       "<N/A>\r\n"},
      {"<\x0B"
       "I>",
       "<12:00:00>\r\n"},
      {"<\x0B"
       "J>",
       "<03-01-94>\r\n"},
      {"<\x0B"
       "L\x0B"
       "N\x0B"
       "P>",
       "<000>\r\n"},
      {"<\x0B"
       "O>",
       "<17>\r\n"},
      {"<\x0B"
       "R>",
       "<2400>\r\n"},
      {"<\x0B"
       "W>",
       "<JOHN>\r\n"},
      {"<\x0B"
       "X>",
       "<NO>\r\n"},
      {"<\x0B"
       "z>",
       "<N/A>\r\n"},
      {"\x0B]497 Sysop", "***MESSAGE*** from Sysop\r\n"},
      {"\x0B]496 2", "on node 2\r\n"},
      {"\x0B]258", "Press (RETURN) to continue:\r\n"},
      // Any other number shows as it stands.
      {"<\x0B]123>", "<123>\r\n"},
      // Codes cut off by the line end stand for nothing.
      {"<\x06", "<\r\n"},
      {"<\x0B", "<\r\n"},
      {"<\x0B]", "<\r\n"},
      {"<\x0B]49", "<49\r\n"},
      {"<\x0B[", "<\r\n"},
      {"<\x0B[1", "<\r\n"},
      {"\x02"
       "a\x03"
       "b\x04"
       "c\x05"
       "d",
       "abcd\r\n"},
      {"bell\x07", "bell\x07\r\n"},
      {"\x1B[0mplain", "\x1B[0mplain\r\n"},
      {"<\x1B[2", "<\x1B[2\r\n"},
  });
}

// The code byte before the escape is dropped and the escape sequence passes through; in the last
// case two code bytes in a row vanish.
TEST_F(CodeTableTest, EscapeAfterACodeGoesOutAsItself) {
  Check({
      {"<\x06\x1B[0m>", "<\x1B[0m>\r\n"},
      {"<\x0B\x1B[1m>", "<\x1B[1m>\r\n"},
      {"<\x06\x0B\x1B>", "<\x1B>\r\n"},
  });
}

TEST_F(CodeTableTest, MinutesLeftBelowZeroKeepTheirSign) {
  Session.MinutesLeft = -3;
  Check({{"\x0BO", "-3\r\n"}});
}

TEST_F(CodeTableTest, AnsiModeShowsYes) {
  Session.AnsiMode = true;
  Check({{"<\x06X\x0BX>", "<YESYES>\r\n"}});
}

// The caller's EXITINFO record in the current directory, with a value in
// every field the codes show.
std::string ExitInfoBytes(std::uint16_t minutes_today) {
  // The zero fill makes each text that is not set below empty, since its length byte is then 0.
  std::string r(1493, '\0');
  // Words are stored low byte first.
  auto word = [&r](std::size_t at, std::uint16_t v) {
    r[at] = static_cast<char>(v & 0xFF);
    r[at + 1] = static_cast<char>(v >> 8);
  };
  // A text is a length byte followed by its characters. The replacement is as long as what it
  // replaces, so the offsets of later fields do not move.
  auto text = [&r](std::size_t at, const std::string& s) {
    r[at] = static_cast<char>(s.size());
    r.replace(at + 1, s.size(), s);
  };
  // The 32-bit number is stored low word first: 1 * 65536 + 57856 (E240h) = 123456.
  word(2, 0xE240);  // 123456
  word(4, 0x0001);
  text(319, "555-1234");
  text(332, "555-9876");
  text(345, "21:30");
  text(351, "02-28-94");
  r[360] = 0x44;  // bits 2 and 6
  word(365, 250);
  word(369, 42);
  word(371, 1001);
  word(373, 100);
  word(375, 7);
  word(377, 3);
  word(379, 9);
  word(381, 120);
  word(383, 450);
  word(387, minutes_today);
  word(389, 24);
  r[392] = 0x01;
  word(449, 2);
  text(929, "Zorro");
  text(1046, "01-01-90");
  text(1080, "12-24-70");
  text(1089, "06-30-94");
  r[1102] = 3;
  return r;
}

TEST_F(CodeTableTest, CodesFromTheExitInfoRecord) {
  TempDir::Write("exitinfo.bbs", ExitInfoBytes(static_cast<std::uint16_t>(-5)));
  Session.UseExitInfo = true;
  Check({
      {"\x06"
       "D|\x06"
       "E|\x06"
       "F|\x06"
       "G",
       "555-1234|555-9876|02-28-94|21:30\r\n"},
      {"\x06"
       "H|\x06"
       "I|\x06"
       "K",
       "X-X-----||-------X\r\n"},
      {"\x06"
       "L|\x06"
       "M|\x06"
       "N|\x06"
       "O|\x06"
       "P",
       "250|42|1001|100|7\r\n"},
      {"\x06"
       "Q|\x06"
       "R|\x06"
       "S|\x06"
       "T|\x06"
       "U|\x06"
       "V",
       "3|120|9|450|-5|24\r\n"},
      {"\x06"
       "Y|\x06"
       "Z|\x06"
       "0|\x06"
       "1|\x06"
       "2",
       "YES|NO|YES|NO|YES\r\n"},
      {"\x06"
       "3|\x06"
       "4|\x06"
       "5|\x06"
       "6|\x06<|",
       "Zorro|01-01-90|12-24-70|06-30-94|DD-Mmm-YY|\r\n"},
      {"\x0B"
       "A|\x0B"
       "F|\x0B"
       "M|\x0B"
       "S|\x0B"
       "T|\x0B"
       "U|\x0B"
       "V",
       "123456|2|-5|9|450|-5|24\r\n"},
      {"\x0B"
       "Y|\x0B"
       "Z|\x0B"
       "0|\x0B"
       "1|\x0B"
       "2",
       "YES|NO|YES|NO|YES\r\n"},
      {"\x06"
       "A|\x0B"
       "B",
       "John Smith|N/A\r\n"},
  });
}

// The record changes between two shows in one session, so a copy kept from the first would show 10
// again instead of 11.
TEST_F(CodeTableTest, ExitInfoIsReadAgainForEveryFile) {
  Session.UseExitInfo = true;
  TempDir::Write("exitinfo.bbs", ExitInfoBytes(10));
  Check({{"\x06U", "10\r\n"}});
  TempDir::Write("exitinfo.bbs", ExitInfoBytes(11));
  Check({{"\x06U", "11\r\n"}});
}

TEST_F(CodeTableTest, DateFormats) {
  Session.UseExitInfo = true;
  const char* const formats[] = {"DD-MM-YY ", "MM-DD-YY ", "YY-MM-DD ", "DD-Mmm-YY", ""};
  // The fifth pass stores 9, a format outside 0 to 3, which must show as empty. The numeric
  // formats carry a trailing blank that makes them as long as DD-Mmm-YY, nine characters.
  for (int f = 0; f < 5; ++f) {
    std::string record = ExitInfoBytes(0);
    record[1102] = static_cast<char>(f == 4 ? 9 : f);
    TempDir::Write("exitinfo.bbs", record);
    Check({{"<\x06<>", std::string("<") + formats[f] + ">\r\n"}});
  }
}

TEST_F(ShowFileTest, MissingExitInfoEndsWithCodeFive) {
  Session.UseExitInfo = true;
  TempDir::Write("NEWS.ASC", "news\r\n");
  // NEWS.ASC is there, so the end with code 5 comes from the missing record, and it comes before a
  // single byte of the file is shown.
  EXPECT_EQ(Show(15, 1, 14, "NEWS"), 5);
  EXPECT_EQ(Shown(), "");
}

TEST_F(ShowFileTest, ColourCodesSetTheCurrentColour) {
  Session.AnsiMode = true;
  struct Case {
    const char* code;
    std::uint8_t background, foreground, blink;
    const char* sequence;
  };
  // The first digit holds blink in its top bit and the background in the other three: 9 is 8 + 1,
  // so blink is on and the background is 1. The second digit is the foreground, with 8 as the
  // bright bit. The sequence uses ANSI's own colour order: in 4a, background 4 is red, 41, and
  // foreground 10 is 8 + 2, bright green, 1 and 32.
  const Case cases[] = {
      {"1E", 1, 14, 0, "\x1B[0;1;33;44m"},
      {"9F", 1, 15, 1, "\x1B[1;5;37;44m"},
      {"07", 0, 7, 0, "\x1B[0;0;37;40m"},
      {"4a", 4, 10, 0, "\x1B[0;1;32;41m"},  // lower case is taken as well
  };
  for (const Case& c : cases) {
    TempDir::Write("COLOUR.TXT", std::string("a\x0B[") + c.code + "b\r\n");
    const std::size_t before = Shown().size();
    EXPECT_EQ(Show(0, 0, 0, "COLOUR.TXT"), -1);
    EXPECT_EQ(Shown().substr(before), std::string("a") + c.sequence + "b\r\n") << c.code;
    EXPECT_EQ(Session.CurrentBackground, c.background) << c.code;
    EXPECT_EQ(Session.CurrentForeground, c.foreground) << c.code;
    EXPECT_EQ(Session.CurrentBlink, c.blink) << c.code;
  }
}

// The two digits are taken separately. Z leaves background and blink alone while 9 still sets the
// foreground; 4 then sets the background and turns blink off, and the question mark leaves the
// foreground at 9.
TEST_F(ShowFileTest, ColourCodePartThatIsNoDigitKeepsItsColour) {
  Session.CurrentBackground = 2;
  Session.CurrentForeground = 3;
  Session.CurrentBlink = 1;
  SetColourCode("Z9");
  EXPECT_EQ(Session.CurrentBackground, 2);
  EXPECT_EQ(Session.CurrentBlink, 1);
  EXPECT_EQ(Session.CurrentForeground, 9);
  SetColourCode("4?");
  EXPECT_EQ(Session.CurrentBackground, 4);
  EXPECT_EQ(Session.CurrentBlink, 0);
  EXPECT_EQ(Session.CurrentForeground, 9);
}

TEST_F(ShowFileTest, ClearCodesUseTheKitsClear) {
  Session.AnsiMode = true;  // the clear then shows in the local stream as ESC [2J ESC [H
  // All three forms, 0Ch and ESC [2 with a small or a capital j, must come out as the same clear
  // followed by a cursor home.
  TempDir::Write("CLEAR.TXT",
                 "a\x0C"
                 "b\x1B[2jc\x1B[2Jd\r\n");
  EXPECT_EQ(Show(0, 0, 0, "CLEAR.TXT"), -1);
  EXPECT_EQ(Shown(), "a\x1B[2J\x1B[Hb\x1B[2J\x1B[Hc\x1B[2J\x1B[Hd\r\n");
}

TEST_F(ShowFileTest, PauseCodeWaitsTwiceAfterACodeOnce) {
  struct Case {
    std::string line;
    std::string expected;
    std::int64_t ms;
  };
  const Case cases[] = {
      {"a\x17"
       "b",
       "ab\r\n", 2000},
      {"a\x06\x17"
       "b",
       "ab\r\n", 1000},
      {"a\x0B\x17"
       "b",
       "ab\r\n", 1000},
      {"\x17", "\r\n", 2000},
  };
  for (const Case& c : cases) {
    TempDir::Write("PAUSE.TXT", c.line + "\r\n");
    const std::int64_t start = clock_.SteadyMs();
    const std::size_t before = Shown().size();
    EXPECT_EQ(Show(0, 0, 0, "PAUSE.TXT"), -1);
    EXPECT_EQ(Shown().substr(before), c.expected);
    // The clock moves just by what was waited, so the difference is exact: 2000 ms for a bare 17h,
    // 1000 ms when 06h or 0Bh stands before it.
    EXPECT_EQ(clock_.SteadyMs() - start, c.ms);
  }
}

TEST_F(ShowFileTest, TextBeforeAPauseIsOnTheLocalScreenDuringIt) {
  TempDir::Write("SLOW.TXT",
                 "Please wait\x17"
                 "done\r\n");
  std::vector<std::string> seen_raw;
  // This replaces the fixture's hook, so no key is typed and nothing is drained during the pause.
  clock_.on_wait = [this, &seen_raw](int) {
    // What has reached the local screen by itself, nobody flushing it.
    seen_raw.push_back(local_->Arrived());
  };
  EXPECT_EQ(Show(0, 0, 0, "SLOW.TXT"), -1);
  ASSERT_FALSE(seen_raw.empty());
  EXPECT_EQ(seen_raw[0], "Please wait");
}

TEST_F(ShowFileTest, WaitCodeTakesOnlyReturn) {
  TempDir::Write("WAIT.TXT",
                 "first\r\n\x01second\r\nab\x01"
                 "cd\r\n");
  // The first Return answers the wait at the start of the second line. The other three keys go to
  // the wait after "ab", where x and y are passed over, which is why at least four waits are
  // expected.
  keys_ = {"\r", "x", "y", "\r"};
  EXPECT_EQ(Show(0, 0, 0, "WAIT.TXT"), -1);
  EXPECT_EQ(Shown(), "first\r\nsecond\r\nabcd\r\n");
  ASSERT_GE(seen_at_waits_.size(), 4u);
  EXPECT_EQ(seen_at_waits_[0], "first\r\n");  // nothing of the line before the wait
  EXPECT_EQ(seen_at_waits_[1], "first\r\nsecond\r\nab");
  EXPECT_EQ(seen_at_waits_[3], "first\r\nsecond\r\nab");  // x and y do not end the wait
  EXPECT_FALSE(keyboard::KeyPressed());
}

TEST_F(ShowFileTest, PausedPromptAfterEveryScreenful) {
  std::string file;
  for (int i = 1; i <= 50; ++i) file += "L" + std::to_string(i) + "\r\n";
  TempDir::Write("LONG.TXT", file);
  keys_ = {"z", "q"};
  EXPECT_EQ(Show(0, 1, 14, "LONG.TXT"), -1);
  const std::string prompt = "---PAUSED---" + Erased(12);
  EXPECT_EQ(Shown(), Lines(1, 24) + prompt + Lines(25, 48) + prompt + Lines(49, 50));
  ASSERT_GE(seen_at_waits_.size(), 1u);
  EXPECT_EQ(seen_at_waits_[0], Lines(1, 24) + "---PAUSED---");
}

TEST_F(ShowFileTest, MorePromptAnswers) {
  // Five lines at a length of three bring up one prompt, so each case tests a single answer.
  Session.ScreenLength = 3;
  TempDir::Write("MORE.TXT", Lines(1, 5));
  const std::string prompt = "More? (Y,n) " + Erased(12);
  struct Case {
    std::deque<std::string> keys;
    std::string expected;
  };
  const Case cases[] = {
      {{"y"}, Lines(1, 3) + prompt + Lines(4, 5)},
      {{"Y"}, Lines(1, 3) + prompt + Lines(4, 5)},
      {{"\r"}, Lines(1, 3) + prompt + Lines(4, 5)},
      {{"n"}, Lines(1, 3) + prompt},
      {{"N"}, Lines(1, 3) + prompt},
      {{"q", " ", "1", "y"}, Lines(1, 3) + prompt + Lines(4, 5)},
  };
  for (const Case& c : cases) {
    keys_ = c.keys;
    seen_at_waits_.clear();
    const std::size_t before = Shown().size();
    EXPECT_EQ(Show(0, 2, 14, "MORE.TXT"), -1);
    EXPECT_EQ(Shown().substr(before), c.expected) << c.keys.front();
    // An empty script shows that q, blank and 1 were read and refused, and that the prompt did not
    // end before the final y.
    EXPECT_TRUE(keys_.empty()) << c.keys.front();
  }
}

TEST_F(ShowFileTest, NoPagingWithoutPromptColourOrMode) {
  Session.ScreenLength = 3;
  TempDir::Write("MANY.TXT", Lines(1, 10));
  struct Case {
    std::uint8_t pause_mode, prompt_colour;
  };
  for (const Case& c : {Case{1, 0}, Case{2, 0}, Case{1, 16}, Case{0, 14}, Case{3, 14}}) {
    const std::size_t before = Shown().size();
    EXPECT_EQ(Show(0, c.pause_mode, c.prompt_colour, "MANY.TXT"), -1);
    EXPECT_EQ(Shown().substr(before), Lines(1, 10)) << int(c.pause_mode) << "/" << int(c.prompt_colour);
  }
  EXPECT_TRUE(seen_at_waits_.empty());
}

TEST_F(ShowFileTest, NonStopUntilSwitchedBack) {
  Session.ScreenLength = 3;
  TempDir::Write("NONSTOP.TXT", "\x05" + Lines(1, 6) + "\x04" + Lines(7, 11));
  keys_ = {"k", "k"};
  EXPECT_EQ(Show(0, 1, 14, "NONSTOP.TXT"), -1);
  const std::string prompt = "---PAUSED---" + Erased(12);
  // The lines went on being counted: the first prompt follows the line of 04h.
  EXPECT_EQ(Shown(), Lines(1, 7) + prompt + Lines(8, 10) + prompt + Lines(11, 11));
}

TEST_F(ShowFileTest, EmptyLineCountsAsALine) {
  Session.ScreenLength = 3;
  TempDir::Write("EMPTY.TXT", "L1\r\n\r\nL3\r\nL4\r\n");
  keys_ = {"k"};
  EXPECT_EQ(Show(0, 1, 14, "EMPTY.TXT"), -1);
  EXPECT_EQ(Shown(), "L1\r\n\r\nL3\r\n---PAUSED---" + Erased(12) + "L4\r\n");
}

TEST_F(ShowFileTest, TextColourBeforeTheFileAndAfterEachPrompt) {
  Session.AnsiMode = true;
  Session.ScreenLength = 2;
  TempDir::Write("COLOURED.TXT", Lines(1, 3));
  keys_ = {"k"};
  EXPECT_EQ(Show(15, 1, 14, "COLOURED.TXT"), -1);
  const std::string white = "\x1B[0;1;37;40m", yellow = "\x1B[0;1;33;40m";
  // The prompt's own write sees its colour as a change and sends it once
  // more; after the prompt the text colour is sent again.
  EXPECT_EQ(Shown(), white + Lines(1, 2) + yellow + yellow + "---PAUSED---" + Erased(12) + white + Lines(3, 3));
}

TEST_F(ShowFileTest, AnsiOrPlainVariant) {
  TempDir::Write("NEWS.ANS", Lines(1, 30));
  Session.AnsiMode = true;
  Session.ScreenLength = 24;
  // The ANSI file: no colour set, no page prompt.
  EXPECT_EQ(Show(15, 1, 14, "news"), -1);
  EXPECT_EQ(Shown(), Lines(1, 30));
  EXPECT_TRUE(seen_at_waits_.empty());

  // Without ANSI mode there is no fallback to NEWS.ANS. The missing file is reported to the caller
  // and ShowFile returns normally.
  const std::size_t before = Shown().size();
  Session.AnsiMode = false;
  EXPECT_EQ(Show(15, 1, 14, "news"), -1);
  EXPECT_EQ(Shown().substr(before), "ShowFile Error: missing file: NEWS.ASC\r\n");
}

// The fallback does work in this direction: an ANSI caller gets the .ASC file when there is no
// .ANS, and the text colour is then sent as for other plain files.
TEST_F(ShowFileTest, PlainVariantForAnAnsiCallerWithoutAnsiFile) {
  TempDir::Write("NEWS.ASC", "plain\r\n");
  Session.AnsiMode = true;
  EXPECT_EQ(Show(15, 1, 14, "News"), -1);
  EXPECT_EQ(Shown(), "\x1B[0;1;37;40mplain\r\n");
}

TEST_F(ShowFileTest, NamesWithADotAreShownAsTheyAre) {
  std::filesystem::create_directory("sub.dir");
  TempDir::Write("sub.dir/NEWS", "in the directory\r\n");
  TempDir::Write("MIRABEX.ON", "semaphore\r\n");
  EXPECT_EQ(Show(0, 0, 0, "mirabex.on"), -1);
  // The name has no dot but the directory has, and that is enough for the path to be taken as it
  // stands: no .ASC is added. The directory works with or without its closing backslash.
  EXPECT_EQ(Show(0, 0, 0, "news", "sub.dir"), -1);
  EXPECT_EQ(Show(0, 0, 0, "news", "sub.dir\\"), -1);
  EXPECT_EQ(Shown(), "semaphore\r\nin the directory\r\nin the directory\r\n");
}

// The message gives the path in capitals, with .ASC added when neither name nor directory has a
// dot.
TEST_F(ShowFileTest, MissingFileNamesWhatWasTried) {
  EXPECT_EQ(Show(15, 1, 14, "news", "C:\\BBS"), -1);
  EXPECT_EQ(Show(15, 1, 14, "nothere.txt"), -1);
  EXPECT_EQ(Shown(),
            "ShowFile Error: missing file: C:\\BBS\\NEWS.ASC\r\n"
            "ShowFile Error: missing file: NOTHERE.TXT\r\n");
}

TEST_F(ShowFileTest, LongLinesAndTheEndMark) {
  // A line over 255 characters is cut there; 1Ah ends the file.
  TempDir::Write("CUT.TXT", std::string(300, 'x') +
                                "\r\nnext\x1A"
                                "after\r\n");
  EXPECT_EQ(Show(0, 0, 0, "CUT.TXT"), -1);
  EXPECT_EQ(Shown(), std::string(255, 'x') + "\r\nnext\r\n");
}

TEST_F(ShowFileTest, LongPieceLosesItsLineEnd) {
  // A piece holds at most 80 characters, its line end included.
  struct Case {
    std::size_t location_length;
    std::string line_end;
  };
  // With the line end, 78 + 2 = 80 just fits. At 79 the carriage return stays and the line feed is
  // lost, at 80 both are lost, and 200 is cut to 80, so the next line follows directly.
  for (const Case& c : {Case{77, "\r\n"}, Case{78, "\r\n"}, Case{79, "\r"}, Case{80, ""}, Case{200, ""}}) {
    Session.UserLocation = std::string(c.location_length, 'A');
    TempDir::Write("PIECE.TXT",
                   "\x06"
                   "B\r\nnext\r\n");
    const std::size_t before = Shown().size();
    EXPECT_EQ(Show(0, 0, 0, "PIECE.TXT"), -1);
    const std::size_t shown = c.location_length < 80 ? c.location_length : 80;
    EXPECT_EQ(Shown().substr(before), "A" + std::string(shown - 1, 'a') + c.line_end + "next\r\n") << c.location_length;
  }
}

TEST_F(ShowFileTest, OutputStaysAboveTheStatusLine) {
  Session.StatusLineOn = true;
  TempDir::Write("ROWS.TXT", Lines(1, 30));
  EXPECT_EQ(Show(0, 0, 0, "ROWS.TXT"), -1);
  EXPECT_EQ(console::WhereY(), 23);
  // 21 rows of 160 bytes lie above row 22, and characters stand at the even offsets. The line end
  // after L30 has moved the cursor on to row 23, which leaves L30 itself on row 22.
  const std::uint8_t* row22 = video::ScreenBuffer() + 21 * 160;
  EXPECT_EQ(row22[0], 'L');
  EXPECT_EQ(row22[2], '3');
  EXPECT_EQ(row22[4], '0');
}

// A remote session: the caller's line is one end of a socket pair.
class RemoteShowFileTest : public ShowFileTest {
 protected:
  // The base set-up comes first because it makes the session local, which is then undone here. The
  // driver gets line_[0] and the test plays the caller on line_[1]; the port must be bound before
  // InitFossil opens it.
  void SetUp() override {
    ShowFileTest::SetUp();
    fossil::ResetDriverForTest();
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, line_), 0);
    fossil::BindPortForTest(0, "fd:" + std::to_string(line_[0]) + ",raw");
    Session.LocalMode = false;
    Session.ComPort = 0;
    ASSERT_TRUE(InitFossil());
  }
  void TearDown() override {
    fossil::ResetDriverForTest();
    close(line_[1]);
    ShowFileTest::TearDown();
  }
  void CallerTypes(const std::string& keys) {
    ASSERT_EQ(write(line_[1], keys.data(), keys.size()), ssize_t(keys.size()));
  }
  // What the caller received: the driver's writer passes it on by itself;
  // `want` bytes are waited for, and whatever else is already there.
  std::string CallerGot(std::size_t want) {
    std::string out;
    char buf[4096];
    for (;;) {
      pollfd p{line_[1], POLLIN, 0};
      // Waits up to 5 seconds at a time while bytes are still owed, then 100 ms more to catch
      // surplus output. Too little output ends the loop and fails the comparison instead of
      // hanging the test.
      if (poll(&p, 1, out.size() < want ? 5000 : 100) <= 0) break;
      const ssize_t n = read(line_[1], buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
  int line_[2] = {-1, -1};
};

TEST_F(RemoteShowFileTest, InUseFileWaitsForReturnOnItsLastLine) {
  const std::string text =
      "Mirabex is currently being played by John Smith on another node.\r\n"
      " \r\n"
      "Please Try Again Later...\r\n"
      " \r\n"
      "Hit RETURN to continue :";
  TempDir::Write("MIRABEX.ON", text + "\x01\r\n");
  // The keys can be sent ahead, as the socket holds them until they are read. The a is passed over
  // and the Return ends the wait.
  CallerTypes("a\r");
  EXPECT_EQ(Show(15, 1, 14, "MIRABEX.ON"), -1);
  EXPECT_EQ(CallerGot(text.size() + 2), text + "\r\n");
  EXPECT_EQ(Shown(), text + "\r\n");
}

TEST_F(RemoteShowFileTest, CallerAnswersTheMorePrompt) {
  Session.ScreenLength = 2;
  TempDir::Write("MORE.TXT", Lines(1, 4));
  CallerTypes("xn");
  EXPECT_EQ(Show(0, 2, 14, "MORE.TXT"), -1);
  const std::string expected = Lines(1, 2) + "More? (Y,n) " + Erased(12);
  EXPECT_EQ(CallerGot(expected.size()), expected);
  EXPECT_EQ(Shown(), expected);
}

}  // namespace
