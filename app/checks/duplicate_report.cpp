/*
 * Turns a finished duplicate report into text for the sysop or into JSON. Small helpers each build
 * one line or one JSON fragment as a string; the two writers walk the groups, then the near pairs,
 * then the counts of what was left out, and hand the pieces to the callback in output order. A
 * piece can be a mere fragment and often views a temporary string, so the callback must use or
 * copy it before it returns. The functions that return a string run the same writers with a
 * callback that appends.
 */
#include "app/checks/duplicate_report.h"

#include <cstdio>

#include "platform/dos/cp437.h"
#include "platform/dos/unicode_text.h"

namespace {

// A text of the base's charset as the sysop's terminal shows it: UTF-8,
// code page 437 glyph for glyph; a control byte, a backslash and a byte
// that is no UTF-8 on a UTF-8 base as \xNN.
std::string Shown(std::string_view bytes, dos::TextCharset charset) {
  std::string out;
  auto escape = [&out](unsigned char byte) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02X", byte);
    out += hex;
  };
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    // Tested before the charset, so control bytes are escaped on a code page 437 base too.
    // Escaping the backslash keeps the output unambiguous: a name holding the four characters \x41
    // comes out as \x5Cx41.
    if (byte < 0x20 || byte == 0x7F || byte == '\\') {
      escape(byte);
      ++i;
    } else if (byte < 0x80) {
      out += bytes[i++];
    } else if (charset == dos::TextCharset::Cp437) {
      out += cp437::ToUtf8(bytes.substr(i++, 1));
    } else {
      char32_t code_point = 0;
      const std::size_t length = dos::DecodeUtf8At(bytes, i, code_point);
      // Only the one bad byte is passed over, so decoding resumes at the very next byte and the
      // loop still advances.
      if (length == 0) {
        escape(byte);
        ++i;
      } else {
        out.append(bytes.substr(i, length));
        i += length;
      }
    }
  }
  return out;
}

// A text of the base's charset as a JSON string: code page 437 glyph for
// glyph; UTF-8 as it is, a control byte as \u00XX and a byte that is no
// UTF-8 as its code page 437 glyph.
std::string JsonString(std::string_view bytes, dos::TextCharset charset = dos::TextCharset::Cp437) {
  std::string out = "\"";
  // Going byte by byte is enough: every byte of a longer UTF-8 sequence is 0x80 or more, so none
  // can be taken for a quote or a backslash.
  auto append = [&out](std::string_view utf8) {
    for (const char c : utf8) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
  };
  if (charset == dos::TextCharset::Cp437) {
    append(cp437::ToUtf8(bytes));
    return out + "\"";
  }
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t code_point = 0;
    const std::size_t length = dos::DecodeUtf8At(bytes, i, code_point);
    if (length == 0) {
      append(cp437::ToUtf8(bytes.substr(i, 1)));
      ++i;
    } else if (code_point < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(code_point));
      out += escape;
      ++i;
    } else {
      append(bytes.substr(i, length));
      i += length;
    }
  }
  return out + "\"";
}

// Padded with blanks to `width` columns: a character of UTF-8 is one.
std::string Padded(std::string text, std::size_t width) {
  std::size_t columns = 0;
  // Continuation bytes (10xxxxxx) are not counted: an e with an acute accent is C3 A9, and only C3
  // adds a column. A text already at or over the width is returned uncut, without a blank after
  // it.
  for (const char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  if (columns < width) text.append(width - columns, ' ');
  return text;
}

std::string ChecksText(const LinkChecks& checks) {
  std::string out;
  for (LinkCheck check : checks) {
    if (!out.empty()) out += ", ";
    out += LinkWords(check);
  }
  return out;
}

std::string MemberLine(const GroupMember& member, dos::TextCharset charset) {
  // The login is padded after Shown, because an escape widens it: byte 0x1B takes four columns.
  return "  User#" + Padded(std::to_string(member.Number), 7) + Padded(Shown(member.Login, charset), 26) +
         Shown(member.RealName, charset) + "\n";
}

std::string PairLine(const GroupMember& a, const GroupMember& b, const LinkChecks& checks) {
  return "    #" + std::to_string(a.Number) + " & #" + std::to_string(b.Number) + ": " + ChecksText(checks) + "\n";
}

// The places are indexes into this group's Members, not user numbers, and are not range-checked.
std::string Numbers(const DuplicateGroup& group, const std::vector<std::size_t>& places) {
  std::string out;
  for (std::size_t i = 0; i < places.size(); ++i)
    out += (i == 0 ? "" : ", ") + std::to_string(group.Members[places[i]].Number);
  return out;
}

std::string SharedLine(const DuplicateGroup& group, const SharedValue& shared, dos::TextCharset charset) {
  // One line stands for every pair among the users: four users sharing a value are six links. With
  // users 5, 6 and 8 in Members and 9 in Others it ends "users 5, 6, 8 (each pair of them), and
  // each of them with the login of user 9".
  std::string line = "    " + std::string(LinkWords(shared.Check)) + " \"" + Shown(shared.Value, charset) +
                     "\": users " + Numbers(group, shared.Members) + " (each pair of them)";
  if (!shared.Others.empty())
    line += ", and each of them with the login of user" + std::string(shared.Others.size() > 1 ? "s " : " ") +
            Numbers(group, shared.Others);
  return line + "\n";
}

std::string Counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string MemberJson(const GroupMember& member, dos::TextCharset charset) {
  return "{\"number\": " + std::to_string(member.Number) + ", \"login\": " + JsonString(member.Login, charset) +
         ", \"real_name\": " + JsonString(member.RealName, charset) + "}";
}

std::string ChecksJson(const LinkChecks& checks) {
  std::string out = "[";
  // A size above 1 means something already follows the opening bracket, so a comma is due.
  for (LinkCheck check : checks) out += (out.size() > 1 ? ", " : "") + JsonString(LinkWords(check));
  return out + "]";
}

std::string NumbersJson(const DuplicateGroup& group, const std::vector<std::size_t>& places) {
  std::string out = "[";
  for (std::size_t i = 0; i < places.size(); ++i)
    out += (i ? ", " : "") + std::to_string(group.Members[places[i]].Number);
  return out + "]";
}

}  // namespace

void WriteDuplicateReportText(const DuplicateReport& report, const ReportOutput& out) {
  const std::size_t groups = report.Groups.size(), pairs = report.Pairs.size();
  // One group and two near pairs among 16 users read "1 group of users the checks link, and 2 near
  // pairs, among 16 users". The skipped fields are written only by the JSON writer.
  std::string head = groups == 0 ? std::string("No group") : Counted(groups, "group", "groups");
  head += " of users the checks link";
  if (pairs > 0) head += ", and " + Counted(pairs, "near pair", "near pairs");
  out(head + ", among " + std::to_string(report.Users) + " users\n");
  for (std::size_t g = 0; g < groups; ++g) {
    const DuplicateGroup& group = report.Groups[g];
    std::string text = "\nGroup " + std::to_string(g + 1) + ": users";
    for (std::size_t i = 0; i < group.Members.size(); ++i)
      text += (i == 0 ? " " : ", ") + std::to_string(group.Members[i].Number);
    text += "\n";
    out(text);
    for (const GroupMember& member : group.Members) out(MemberLine(member, report.Charset));
    // A link's A and B are places in this group's Members, whereas a near pair's are looked up
    // through the report.
    for (const GroupLink& link : group.Links) out(PairLine(group.Members[link.A], group.Members[link.B], link.Checks));
    for (const SharedValue& shared : group.Shared) out(SharedLine(group, shared, report.Charset));
  }
  for (std::size_t p = 0; p < pairs; ++p) {
    const NearPair& pair = report.Pairs[p];
    const GroupMember a = report.User(pair.A), b = report.User(pair.B);
    out("\nNear pair " + std::to_string(p + 1) + ": users " + std::to_string(a.Number) + ", " +
        std::to_string(b.Number) + " (in no group together)\n" + MemberLine(a, report.Charset) +
        MemberLine(b, report.Charset) + PairLine(a, b, pair.Checks));
  }
  // The limit is one more than the cap because a name is compared with those after it: were the
  // cap 3, four names would still give all six pairs, and a fifth would leave out the pair of
  // first and fifth.
  if (report.SimilarNotCompared > 0)
    out("\nNot compared: " + Counted(report.SimilarNotCompared, "pair", "pairs") +
        " of names of a shortened form that more than " + std::to_string(SimilarComparedPerForm + 1) +
        " names share (each is compared with the next " + std::to_string(SimilarComparedPerForm) + " of them)\n");
  if (report.NearNotLinked > 0)
    out("\nNot linked: " + Counted(report.NearNotLinked, "pair", "pairs") +
        " of users of two values near each other, beyond the first " + std::to_string(NearUsersPerValue) +
        " users of each value\n");
}

void WriteDuplicateReportJson(const DuplicateReport& report, const ReportOutput& out) {
  std::string head = "{\"users\": " + std::to_string(report.Users) + ", \"skipped\": [";
  // A copy, as the report is const. Fields not asked are added after the others, so they stand in
  // both lists: "e-mail" skipped and "phone" not asked give "skipped": ["e-mail", "phone"] and
  // "not_asked": ["phone"].
  std::vector<std::string> skipped = report.Skipped;
  skipped.insert(skipped.end(), report.NotAsked.begin(), report.NotAsked.end());
  for (std::size_t i = 0; i < skipped.size(); ++i) head += (i ? ", " : "") + JsonString(skipped[i]);
  head += "]";
  if (!report.NotAsked.empty()) {
    head += ", \"not_asked\": [";
    for (std::size_t i = 0; i < report.NotAsked.size(); ++i) head += (i ? ", " : "") + JsonString(report.NotAsked[i]);
    head += "]";
  }
  out(head + ", \"groups\": [");
  for (std::size_t g = 0; g < report.Groups.size(); ++g) {
    const DuplicateGroup& group = report.Groups[g];
    // The comma goes before each group but the first, so none trails after the last.
    std::string text = g ? ",\n  " : "\n  ";
    text += "{\"members\": [";
    out(text);
    for (std::size_t i = 0; i < group.Members.size(); ++i)
      out((i ? ", " : "") + MemberJson(group.Members[i], report.Charset));
    out("],\n   \"links\": [");
    for (std::size_t i = 0; i < group.Links.size(); ++i) {
      const GroupLink& link = group.Links[i];
      // One operand must be a std::string here, since two character pointers cannot be added.
      out((i ? ", " : "") + std::string("{\"users\": [") + std::to_string(group.Members[link.A].Number) + ", " +
          std::to_string(group.Members[link.B].Number) + "], \"checks\": " + ChecksJson(link.Checks) + "}");
    }
    out("],\n   \"shared\": [");
    for (std::size_t i = 0; i < group.Shared.size(); ++i) {
      const SharedValue& shared = group.Shared[i];
      out((i ? ", " : "") + std::string("{\"check\": ") + JsonString(LinkWords(shared.Check)) + ", \"value\": " +
          JsonString(shared.Value, report.Charset) + ", \"users\": " + NumbersJson(group, shared.Members) +
          ", \"with_logins_of\": " + NumbersJson(group, shared.Others) + "}");
    }
    out("]}");
  }
  // Without groups the list closes at once as []; otherwise the bracket goes on a line of its own.
  out(report.Groups.empty() ? "], \"pairs\": [" : "\n], \"pairs\": [");
  for (std::size_t p = 0; p < report.Pairs.size(); ++p) {
    const NearPair& pair = report.Pairs[p];
    out(std::string(p ? ",\n  " : "\n  ") + "{\"members\": [" + MemberJson(report.User(pair.A), report.Charset) + ", " +
        MemberJson(report.User(pair.B), report.Charset) + "], \"checks\": " + ChecksJson(pair.Checks) + "}");
  }
  // Both counts are written even when zero, unlike in the text, so a program finds the same keys
  // each time.
  out(std::string(report.Pairs.empty() ? "]" : "\n]") +
      ", \"similar_not_compared\": " + std::to_string(report.SimilarNotCompared) +
      ", \"near_not_linked\": " + std::to_string(report.NearNotLinked) + "}\n");
}

std::string DuplicateReportText(const DuplicateReport& report) {
  std::string text;
  WriteDuplicateReportText(report, [&](std::string_view piece) { text += piece; });
  return text;
}

std::string DuplicateReportJson(const DuplicateReport& report) {
  std::string text;
  WriteDuplicateReportJson(report, [&](std::string_view piece) { text += piece; });
  return text;
}
