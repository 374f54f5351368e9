/*
 * Turns a display code, a mark and the character after it, into the text it stands for.
 * DisplayCodeText asks SessionCodeText first; only when that has no answer and UseExitInfo is on
 * does it search ExitInfoCodes, where FieldText decodes the matching field from
 * Session.ExitInfoRecord. Nothing is cached, so each call shows the session and the clock as they
 * are then. When the result is false, the caller's piece is left as it was.
 */
#include "kit/session/display_codes.h"

#include <cstddef>

#include "kit/common/clock_text.h"
#include "kit/common/text.h"
#include "kit/session/session_state.h"

namespace {

constexpr std::string_view User{"\x06", 1};
constexpr std::string_view System{"\x0B", 1};
constexpr std::string_view Both{"\x06\x0B", 2};

using S = CodeShows;

}  // namespace

// The same letter may stand for different things after each mark: F is the last date after 06h and
// the times paged after 0Bh. Keep each pair of mark and letter unique, since the search stops at
// the first match, and do not reuse a pair that SessionCodeText answers, since the entry would
// never be reached. The last number is the bit or the flag set, counted from 0.
const std::array<ExitInfoCode, 36> ExitInfoCodes{{
    {User, 'D', &ra1xx::DataPhone, S::Text},        {User, 'E', &ra1xx::VoicePhone, S::Text},
    {User, 'F', &ra1xx::LastDate, S::Text},         {User, 'G', &ra1xx::LastTime, S::Text},
    {User, 'H', &ra1xx::Flags, S::FlagText, 0},     {User, 'I', &ra1xx::Flags, S::FlagText, 1},
    {User, 'J', &ra1xx::Flags, S::FlagText, 2},     {User, 'K', &ra1xx::Flags, S::FlagText, 3},
    {User, 'L', &ra1xx::Credit, S::Unsigned},       {User, 'M', &ra1xx::MessagesPosted, S::Unsigned},
    {User, 'N', &ra1xx::LastRead, S::Unsigned},     {User, 'O', &ra1xx::Security, S::Unsigned},
    {User, 'P', &ra1xx::Calls, S::Unsigned},        {User, 'Q', &ra1xx::Uploads, S::Unsigned},
    {User, 'R', &ra1xx::UploadsK, S::Unsigned},     {User, 'S', &ra1xx::Downloads, S::Unsigned},
    {User, 'T', &ra1xx::DownloadsK, S::Unsigned},   {User, 'U', &ra1xx::MinutesToday, S::Signed},
    {User, 'V', &ra1xx::ScreenLength, S::Unsigned}, {User, '3', &ra1xx::Alias, S::Text},
    {User, '4', &ra1xx::FirstCallDate, S::Text},    {User, '5', &ra1xx::BirthDate, S::Text},
    {User, '6', &ra1xx::SubscriptionDate, S::Text}, {User, '<', &ra1xx::DateFormat, S::DateFormat},
    {Both, 'Y', &ra1xx::Attribute, S::Bit, 2},      {Both, 'Z', &ra1xx::Attribute, S::Bit, 1},
    {Both, '0', &ra1xx::Attribute, S::Bit, 6},      {Both, '1', &ra1xx::Attribute, S::Bit, 7},
    {Both, '2', &ra1xx::Attribute2, S::Bit, 0},     {System, 'A', &ra1xx::TotalCalls, S::Signed32},
    {System, 'F', &ra1xx::TimesPaged, S::Unsigned}, {System, 'M', &ra1xx::MinutesToday, S::Signed},
    {System, 'S', &ra1xx::Downloads, S::Unsigned},  {System, 'T', &ra1xx::DownloadsK, S::Unsigned},
    {System, 'U', &ra1xx::MinutesToday, S::Signed}, {System, 'V', &ra1xx::ScreenLength, S::Unsigned},
}};

namespace {

std::uint8_t RecordByte(std::size_t offset) { return Session.ExitInfoRecord[offset]; }

// The record stores the low byte first: bytes 34h 12h give 1234h, shown as 4660. Building the word
// from bytes also avoids any alignment demand on the offset.
std::uint16_t RecordWord(std::size_t offset) {
  return static_cast<std::uint16_t>(RecordByte(offset) | (RecordByte(offset + 1) << 8));
}

std::string YesNo(bool on) { return on ? "YES" : "NO"; }

// Each name is nine characters wide, the shorter ones padded with a blank, so the text after it
// keeps its column. An unknown format gives an empty text, which still counts as an answer in
// DisplayCodeText.
std::string DateFormatName(std::uint8_t format) {
  switch (format) {
    case 0:
      return "DD-MM-YY ";
    case 1:
      return "MM-DD-YY ";
    case 2:
      return "YY-MM-DD ";
    case 3:
      return "DD-Mmm-YY";
    default:
      return std::string();
  }
}

std::string FieldText(const ExitInfoCode& code) {
  const std::size_t at = code.field->offset;
  switch (code.shows) {
    case S::Unsigned:
      return std::to_string(RecordWord(at));
    case S::Signed:
      // The cast makes the top bit a sign: FFFEh shows as -2, where S::Unsigned would show 65534.
      return std::to_string(static_cast<std::int16_t>(RecordWord(at)));
    case S::Signed32: {
      // The low word comes first, and each half is widened before the shift so that the high word
      // is not shifted into the sign of an int.
      const std::uint32_t v =
          static_cast<std::uint32_t>(RecordWord(at)) | (static_cast<std::uint32_t>(RecordWord(at + 2)) << 16);
      return std::to_string(static_cast<std::int32_t>(v));
    }
    case S::Text: {
      std::size_t length = RecordByte(at);
      // The first byte of the field is the length, so at most width - 1 characters follow it.
      // Without this limit a damaged length byte would pull in the fields behind: in a field 9
      // wide, a length of 200 is cut to 8.
      if (length > code.field->width - 1) length = code.field->width - 1;
      return std::string(reinterpret_cast<const char*>(Session.ExitInfoRecord.data()) + at + 1, length);
    }
    case S::Bit:
      // With detail 6, a byte of 40h gives "YES" and 20h gives "NO".
      return YesNo(((RecordByte(at) >> code.detail) & 1) != 0);
    case S::FlagText:
      // Taken from the pictures already in the session, so the entry's field offset plays no part
      // here.
      return Session.FlagText[code.detail].Str();
    case S::DateFormat:
      return DateFormatName(RecordByte(at));
  }
  return std::string();
}

// "2400 BAUD" gives "2400"; a text with no blank, or with one at the start, gives nothing.
std::string BaudNumber() {
  const std::string_view baud = Session.BaudText.View();
  const std::size_t blank = baud.find(' ');
  if (blank == std::string_view::npos) return std::string();
  return std::string(baud.substr(0, blank));
}

// The codes that read the session, not the EXITINFO record.
bool SessionCodeText(char mark, char code, std::string& piece) {
  // Tested before the mark is looked at, so X means the same after both marks.
  if (code == 'X') {
    piece = YesNo(Session.AnsiMode);
    return true;
  }
  if (mark == UserCodeMark) {
    switch (code) {
      case 'A':
        piece = NameCase(Session.UserName).Str();
        return true;
      case 'B':
        piece = NameCase(Session.UserLocation).Str();
        return true;
      case 'C':
        piece = "Hidden";
        return true;
      case 'W':
        piece = NameCase(Session.UserFirstName).Str();
        return true;
      default:
        return false;
    }
  }
  switch (code) {
    case 'B':
    case 'C':
    case 'D':
    case 'E':
    case 'G':
    case 'H':
    case 'K':
    case 'Q':
      // Returning true with this text settles the code here, so the table is not searched for it.
      piece = "N/A";
      return true;
    case 'I':
      piece = TimeText().Str();
      return true;
    case 'J':
      piece = DateText().Str();
      return true;
    case 'L':
    case 'N':
    case 'P':
      piece = "0";
      return true;
    case 'O':
      piece = std::to_string(Session.MinutesLeft);
      return true;
    case 'R':
      piece = BaudNumber();
      return true;
    case 'W':
      // Shown as the session holds it, while W after 06h goes through NameCase.
      piece = Session.UserFirstName.Str();
      return true;
    default:
      return false;
  }
}

}  // namespace

bool DisplayCodeText(char mark, char code, std::string& piece) {
  if (SessionCodeText(mark, code, piece)) return true;
  // Without the record the table's fields have no source, so its codes count as unknown.
  if (!Session.UseExitInfo) return false;
  for (const ExitInfoCode& entry : ExitInfoCodes) {
    if (entry.letter != code) continue;
    if (entry.marks.find(mark) == std::string_view::npos) continue;
    piece = FieldText(entry);
    return true;
  }
  return false;
}
