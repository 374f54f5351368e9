#include "kit/screen/display_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/common/colours.h"
#include "kit/common/exit_codes.h"
#include "kit/common/file_checks.h"
#include "kit/common/text.h"
#include "kit/session/display_codes.h"
#include "kit/session/exit_info_layouts.h"
#include "kit/session/session_state.h"
#include "kit/terminal/fossil_port.h"
#include "kit/terminal/input.h"
#include "kit/terminal/output.h"
#include "kit/terminal/status_line.h"
#include "platform/dos/ascii.h"
#include "platform/dos/clock.h"
#include "platform/dos/control_bytes.h"
#include "platform/dos/files.h"
#include "platform/dos/unicode_text.h"
#include "platform/process/termination.h"

namespace {

constexpr char Ignored1 = '\x02';
constexpr char Ignored2 = '\x03';
constexpr char NonStopOff = '\x04';
constexpr char NonStopOn = '\x05';
constexpr char Pause = '\x17';

constexpr int PauseMs = 1000;

const char* const NotAvailable = "N/A";

const char* PromptNumberText(std::string_view digits) {
  if (digits == "497") return "***MESSAGE*** from";
  if (digits == "496") return "on node";
  if (digits == "258") return "Press (RETURN) to continue:";
  return nullptr;
}

// The 17h pause; what went out before it is on the local screen during it
// (every pause puts it there first).
void PauseASecond() { dos::Delay(PauseMs); }

// Puts one piece out to the caller and the local screen; a piece of the
// board's text (a name a code stands for, a file of the board's) in the
// board's charset, converted once.
void PutPiece(std::string_view piece, TextOrigin origin = TextOrigin::Door) {
  const bool board = origin == TextOrigin::Board && Session.BoardCharset != dos::TextCharset::Cp437;
  if (board && !Session.LocalMode) SendBoardText(piece);
  const std::string screen = board ? ScreenText(piece) : std::string();
  for (char c : board ? std::string_view(screen) : piece) {
    if (!board && !Session.LocalMode) SendChar(c);
    if (Session.SnoopOn) {
      WriteLocalChar(c);
      if (Session.StatusLineOn && LocalCursorRow() >= 24) KeepAboveStatusLine();
    }
  }
}

// The caller's EXITINFO record as it is on disk now.
void RereadExitInfo() {
  // The path is joined as it stands, so ExitPath must already end in a separator. A missing file
  // ends the whole process.
  const Text80 name = Cat({Session.ExitPath.View(), "exitinfo.bbs"});
  if (!FileExists(name)) proc::EndProcess(exit_code::DropFileMissing);
  dos::RecordFile file(name, ra1xx::Size);
  file.Open();
  file.Read(Session.ExitInfoRecord.data());
  file.Close();
}

struct Viewer {
  std::uint8_t text_colour;
  std::uint8_t pause_mode;
  std::uint8_t prompt_colour;
  TextOrigin origin;  // the file's text
  std::int16_t lines = 0;
  bool non_stop = false;

  void RestoreTextColour() const {
    if (text_colour != 0) SendColour(colour::Black, text_colour, colour::Steady);
  }

  // Returns false when the caller asked to stop.
  bool PageCheck() {
    if (prompt_colour == 0 || lines + 1 <= Session.ScreenLength || non_stop) return true;
    lines = 0;
    if (pause_mode == 1) {
      if (Session.StatusLineOn) KeepAboveStatusLine();
      SendColour(colour::Black, prompt_colour, colour::Steady);
      PromptKey("---PAUSED---", prompt_colour);
      RestoreTextColour();
    } else if (pause_mode == 2) {
      SendColour(colour::Black, prompt_colour, colour::Steady);
      PutText(colour::Black, prompt_colour, colour::Steady, "More? (Y,n) ");
      char answer;
      do {
        answer = dos::UpCase(GetKey());
        if (answer == '\r') answer = 'Y';
      } while (answer != 'Y' && answer != 'N');
      // Twelve is the length of "More? (Y,n) "; the two must change together.
      for (int i = 0; i < 12; ++i) EraseBack(' ');
      RestoreTextColour();
      if (answer == 'N') return false;
    }
    return true;
  }

  // A piece of a line as it goes out, and whose text it is.
  struct Piece {
    std::string Text;
    TextOrigin Origin;
  };

  // The line's character at position p (the first is 1).
  static char At(const std::string& line, std::size_t p) { return line[p - 1]; }

  // The character at position p; of a UTF-8 board's file the whole
  // character that starts there, p moved on to its last byte.
  Piece CharacterAt(const std::string& line, std::size_t& p) const {
    Piece piece{std::string(1, At(line, p)), origin};
    if (origin == TextOrigin::Board && Session.BoardCharset == dos::TextCharset::Utf8 &&
        static_cast<unsigned char>(At(line, p)) >= 0x80) {
      char32_t code_point = 0;
      const std::size_t length = dos::DecodeUtf8At(line, p - 1, code_point);
      if (length > 1) {
        piece.Text = line.substr(p - 1, length);
        p += length - 1;
      }
    }
    return piece;
  }

  // The file's controls: each shows nothing, and acts.
  void ApplyControl(char c, Piece& piece) {
    if (c == control::WaitForReturn) {
      piece.Text.clear();
      while (GetKey() != '\r') {
      }
    }
    if (c == Ignored1 || c == Ignored2) piece.Text.clear();
    if (c == NonStopOff) {
      piece.Text.clear();
      non_stop = false;
    }
    if (c == NonStopOn) {
      piece.Text.clear();
      non_stop = true;
    }
    if (c == control::FormFeed) {
      piece.Text.clear();
      ClearScreen();
    }
    if (c == Pause) {
      piece.Text.clear();
      PauseASecond();
    }
  }

  // A user code (06h) or system code (0Bh) at p: the text it stands for,
  // p moved on to the last character it takes. One cut off by the line end
  // stands for nothing.
  static void ApplyCode(const std::string& line, std::size_t& p, Piece& piece) {
    const std::size_t last = line.size();
    if (At(line, p) == UserCodeMark) {
      if (p == last) {
        piece.Text.clear();
      } else {
        ++p;
        piece.Text = NotAvailable;
        DisplayCodeText(UserCodeMark, At(line, p), piece.Text);
        piece.Origin = TextOrigin::Board;
      }
    }
    if (At(line, p) == SystemCodeMark) {
      if (p == last) {
        piece.Text.clear();
      } else {
        ++p;
        piece.Text = NotAvailable;
        SystemCodeAt(line, p, piece.Text);
        piece.Origin = TextOrigin::Board;
      }
    }
  }

  // ESC [2J clears the screen; any other ESC goes out as itself, also
  // after 06h or 0Bh, instead of what the code gave.
  static void ApplyEscape(const std::string& line, std::size_t& p, Piece& piece) {
    if (At(line, p) != control::Escape) return;
    if (p + 3 <= line.size() && dos::UpCase(At(line, p + 1)) == '[' && dos::UpCase(At(line, p + 2)) == '2' &&
        dos::UpCase(At(line, p + 3)) == 'J') {
      p += 3;
      piece.Text.clear();
      ClearScreen();
    } else {
      piece.Text.assign(1, control::Escape);
    }
  }

  // A piece is at most 80 characters; the line's last ends it, within them.
  static std::string Fitted(std::string text, bool line_end) {
    if (text.size() > 80) text.resize(80);
    if (line_end) {
      text += "\r\n";
      if (text.size() > 80) text.resize(80);
    }
    return text;
  }

  // Works one line through; false when the caller asked to stop.
  bool ShowLine(const std::string& line) {
    if (line.empty()) {
      PutPiece("\r\n");
      return PageCheck();
    }
    for (std::size_t p = 1;; ++p) {
      Piece piece = CharacterAt(line, p);
      ApplyControl(At(line, p), piece);
      ApplyCode(line, p, piece);
      ApplyEscape(line, p, piece);
      // The pause is tested again on the character now at the position: a
      // 17h in the text pauses twice, two seconds in all, as the door always
      // has; after 06h or 0Bh the code's own character is tested, so a 17h
      // after them pauses once and shows nothing.
      if (At(line, p) == Pause) {
        piece.Text.clear();
        PauseASecond();
      }
      const bool line_end = p == line.size();
      PutPiece(Fitted(std::move(piece.Text), line_end), piece.Origin);
      if (line_end) return PageCheck();
    }
  }

  // The character after 0Bh at position p; the prompt numbers and colour
  // codes take more characters and move p on to the last one they use.
  static void SystemCodeAt(const std::string& line, std::size_t& p, std::string& piece) {
    const std::size_t last = line.size();
    const char code = line[p - 1];
    if (code == ']') {
      if (p == last) {
        piece.clear();
        return;
      }
      const std::size_t first = p + 1;
      // One past the last digit, held to the line end. For 0Bh "]497" p is 2, first 3 and end 6; p
      // is left at 5, the "7". With only "]49" end is 5 and "49" shows.
      const std::size_t end = first + 3 <= last + 1 ? first + 3 : last + 1;
      const std::string digits = line.substr(first - 1, end - first);
      const char* text = digits.size() == 3 ? PromptNumberText(digits) : nullptr;
      // Known numbers give their text; any other number, or one cut short
      // by the line end, shows its characters as they stand.
      piece = text != nullptr ? std::string(text) : digits;
      p = end - 1;
      return;
    }
    if (code == '[') {
      // A colour code needs two characters after the bracket; one cut short is dropped with the
      // rest of the line.
      if (p + 2 > last) {
        piece.clear();
        p = last;
        return;
      }
      ++p;
      SetColourCode(line.substr(p - 1, 2));
      ++p;
      piece.clear();
      return;
    }
    DisplayCodeText(SystemCodeMark, code, piece);
  }
};

}  // namespace

Text255 AddBackslash(std::string_view text) {
  Text255 out(text);
  // An empty text gives a lone backslash, the root directory, which is why ShowFile skips this
  // call when no directory is given.
  if (text.empty() || text.back() != '\\') out += '\\';
  return out;
}

void SetColourCode(std::string_view code) {
  // A character that is no hexadecimal digit leaves that part of the
  // colour as it is.
  int background = code.size() >= 1 ? dos::HexDigitValue(code[0]) : -1;
  const int foreground = code.size() >= 2 ? dos::HexDigitValue(code[1]) : -1;
  std::uint8_t blink = Session.CurrentBlink;
  if (background >= 0) {
    blink = 0;
    // The top bit of the background digit means blinking: "9E" gives background 1, blinking, with
    // foreground 14, while "1E" gives the same colours steady.
    if (background >= 8) {
      background -= 8;
      blink = 1;
    }
    Session.CurrentBackground = static_cast<std::uint8_t>(background);
    Session.CurrentBlink = blink;
  }
  if (foreground >= 0) Session.CurrentForeground = static_cast<std::uint8_t>(foreground);
  SendColour(Session.CurrentBackground, Session.CurrentForeground, Session.CurrentBlink);
}

void ShowFile(std::uint8_t text_colour, std::uint8_t pause_mode, std::uint8_t prompt_colour, std::string_view file_name,
              std::string_view directory, TextOrigin origin) {
  if (Session.StatusLineOn) DrawStatusLine();
  if (text_colour > 15) text_colour = 0;
  if (pause_mode > 2) pause_mode = 0;
  if (prompt_colour > 15) prompt_colour = 0;

  if (Session.UseExitInfo) RereadExitInfo();

  Text255 name(file_name);
  if (!directory.empty()) name = Cat({AddBackslash(directory).View(), file_name});
  name = UpperText(name);
  if (name.View().find('.') == std::string_view::npos) {
    const Text255 ansi_name = Cat({name.View(), ".ANS"});
    if (Session.AnsiMode && FileExists(ansi_name)) {
      name = ansi_name;
      text_colour = 0;
      pause_mode = 0;
      prompt_colour = 0;
    } else {
      name += ".ASC";
    }
  }

  dos::TextFile file(name.View());
  if (file.TryReset() != 0) {
    PutText(colour::Black, colour::Blue, colour::Steady, "ShowFile Error: missing file: ");
    PutLine(colour::Black, colour::Magenta, colour::Steady, name);
    return;
  }
  Viewer viewer{text_colour, pause_mode, prompt_colour, origin};
  viewer.RestoreTextColour();

  while (!file.Eof()) {
    ++viewer.lines;
    const std::string line = file.ReadLine(255);
    if (!viewer.ShowLine(line)) {
      file.Close();
      return;
    }
  }
  file.Close();
  if (Session.StatusLineOn) DrawStatusLine();
}

void ShowText(std::uint8_t text_colour, std::uint8_t pause_mode, std::uint8_t prompt_colour, std::string_view text,
              TextOrigin origin) {
  if (Session.StatusLineOn) DrawStatusLine();
  if (text_colour > 15) text_colour = 0;
  if (pause_mode > 2) pause_mode = 0;
  if (prompt_colour > 15) prompt_colour = 0;
  if (Session.UseExitInfo) RereadExitInfo();

  Viewer viewer{text_colour, pause_mode, prompt_colour, origin};
  viewer.RestoreTextColour();
  // The lines as a text file gives them: CR, CR LF or LF ends one, 1Ah ends
  // the text.
  std::size_t at = 0;
  while (at < text.size() && text[at] != control::CtrlZ) {
    std::size_t end = at;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n' && text[end] != control::CtrlZ) ++end;
    std::string line(text.substr(at, end - at < 255 ? end - at : 255));
    at = end;
    if (at < text.size() && text[at] == '\r') {
      ++at;
      if (at < text.size() && text[at] == '\n') ++at;
    } else if (at < text.size() && text[at] == '\n') {
      ++at;
    }
    ++viewer.lines;
    if (!viewer.ShowLine(line)) return;
  }
  if (Session.StatusLineOn) DrawStatusLine();
}
