#include "kit/terminal/status_line.h"

#include <string>
#include <string_view>

#include "kit/common/clock_text.h"
#include "kit/common/text.h"
#include "kit/screen/direct_video.h"
#include "kit/screen/regions.h"
#include "kit/session/caller_flags.h"
#include "kit/session/node_use.h"
#include "kit/session/session_state.h"
#include "kit/terminal/output.h"
#include "platform/keyboard/scan_codes.h"

namespace {

constexpr std::uint8_t StatusAttribute = 0x70;  // black on light grey
constexpr std::size_t RowWidth = 78;
constexpr std::uint8_t HiddenPage = 10;

// Padded with blanks on the right to n characters, or cut to n.
std::string LeftJustified(std::string text, std::size_t n) {
  text.resize(n, ' ');
  return text;
}

std::string Decimal(long value) { return std::to_string(value); }

struct CodeValues {
  std::string r, s, c, a, b;
};

CodeValues CurrentValues() {
  CodeValues v;
  v.r = LeftJustified(Decimal(Session.MinutesLeft) + " Min", 8);
  v.s = LeftJustified(Decimal(Session.SecurityLevel), 5);
  v.c = TimeText().Str().substr(0, 5);
  v.a = Session.AnsiMode ? "[ANSI]" : "      ";
  const std::string baud = NameCase(Session.BaudText).Str();
  v.b = LeftJustified(baud.substr(0, baud.find(' ')) + " Bps", 10);
  return v;
}

std::string FlagField(std::size_t set) { return Session.UseExitInfo ? CallerFlags(set).Str() : std::string(8, ' '); }

void BuildPageThree() {
  std::string top = "Program started on: " + Session.StartDate.Str() + " at " + Session.StartTime.Str().substr(0, 5) +
                    "   Current Time : ~C   ~R Left";
  std::string bottom = "Flags:  A:[" + FlagField(1) + "]  B:[" + FlagField(2) + "]  C:[" + FlagField(3) + "]  D:[" +
                       FlagField(4) + "]   [Snoop " + (Session.SnoopOn ? "ON" : "OFF") + "]";
  Session.StatusTopText[2] = top;  // Text78 keeps the first 78
  Session.StatusBottomText[2] = bottom;
}

// The ~ codes of a row text replaced by their values. Every pass takes one
// "~" away unless a value brings one in (a board name or speed text may
// hold any byte); the passes are bounded so that such a text cannot keep
// the line from being drawn.
std::string ReplaceCodes(std::string text, const CodeValues& v) {
  const std::pair<char, const std::string*> codes[] = {{'R', &v.r}, {'S', &v.s}, {'C', &v.c}, {'A', &v.a}, {'B', &v.b}};
  for (int pass = 0; pass < 256; ++pass) {
    const std::size_t p = text.find('~');
    if (p == std::string::npos) return text;
    for (const auto& [letter, value] : codes) {
      if (p + 1 < text.size() && text[p + 1] == letter) {
        text.replace(p, 2, *value);
        if (text.size() > RowWidth) text.resize(RowWidth);
      }
    }
    if (p < text.size() && text[p] == '~') text[p] = '?';
  }
  for (char& ch : text) {
    if (ch == '~') ch = '?';
  }
  return text;
}

}  // namespace

std::string StatusRowText(std::string_view page_text) { return ReplaceCodes(std::string(page_text), CurrentValues()); }

void BuildStatusPages() {
  // The board's names as the screen's cells show them.
  const Text255 name = ScreenText(NameCase(Session.UserName).View());
  const Text255 location = ScreenText(NameCase(Session.UserLocation).View());
  std::string top = name.Str() + " of " + location.Str() + " at ~B";
  const int gap = 50 - static_cast<int>(name.size() + location.size());
  if (gap > 0) top.append(static_cast<std::size_t>(gap), ' ');
  top += "[Line " + Session.NodeTwoDigit.Str() + "]";
  Session.StatusTopText[0] = top;

  std::string title = TrimTrailing(Session.DoorTitle.View().substr(0, 20)).Str();
  title.insert(0, 20 - title.size(), ' ');
  Session.StatusBottomText[0] = "Security: ~S  Time : ~R     ~A              " + title;

  Session.StatusTopText[1] = "BBS Name:   " + ScreenText(NameCase(Session.BbsName).View());
  Session.StatusBottomText[1] = "Sysop Name: " + ScreenText(NameCase(Session.SysopName).View());
}

void DrawStatusLine() {
  if (Session.OnlineMessageCheckOn) CheckOnlineMessage();
  CheckRaxit();
  const int column = LocalCursorColumn();
  const int row = LocalCursorRow();

  DrawBox(1, 24, 80, 25, 0, 7, 0);
  const CodeValues values = CurrentValues();
  BuildPageThree();
  const std::size_t page = Session.StatusLinePage >= 1 && Session.StatusLinePage <= 10
                               ? static_cast<std::size_t>(Session.StatusLinePage - 1)
                               : 0;
  WriteCells(2, 24, StatusAttribute, ReplaceCodes(Session.StatusTopText[page].Str(), values));
  WriteCells(2, 25, StatusAttribute, ReplaceCodes(Session.StatusBottomText[page].Str(), values));

  LocalCursorTo(column, row);
}

void SetStatusPage(std::uint8_t page) {
  Session.StatusLineOn = true;
  Session.StatusLinePage = page;
  if (page == HiddenPage) {
    Session.StatusLineOn = false;
    const int column = LocalCursorColumn();
    const int row = LocalCursorRow();
    LocalCursorTo(1, 24);
    LocalClearEol();
    LocalCursorTo(1, 25);
    LocalClearEol();
    LocalCursorTo(column, row);
  }
  // A terminal shorter than the screen keeps the line in its last rows.
  PinLocalBottomRows(Session.StatusLineOn ? 2 : 0);
  if (Session.StatusLineOn) DrawStatusLine();
}

void HandleSysopKey(std::uint8_t scan) {
  if (scan >= keyboard::scan::F1 && scan <= keyboard::scan::F9) {
    SetStatusPage(static_cast<std::uint8_t>(scan - keyboard::scan::F1 + 1));
  } else if (scan == keyboard::scan::F10) {
    SetStatusPage(10);
  } else if (scan == keyboard::scan::AltD) {
    Session.SnoopOn = Session.LocalMode ? true : !Session.SnoopOn;
    // Redrawn only while the line is shown: with the line off, rows 24-25
    // belong to the caller's output, which is not kept above them, and a
    // line drawn there would be scrolled into it. Page 3 shows the new
    // state as soon as the sysop brings the line up.
    if (Session.StatusLineOn) DrawStatusLine();
  }
}
