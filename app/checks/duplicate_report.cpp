/*
 * Turns a finished DuplicateReport into one string, either text for a reader or JSON for a
 * program. Both forms walk the groups, members and links in the order the report holds them and
 * change nothing in it. A link names its users by their places in its own group's Members, so A
 * and B must be valid indexes there. Names take a different path in each form: the text writes
 * them byte by byte as ASCII, the JSON converts them from code page 437 to UTF-8 first.
 */
#include "app/checks/duplicate_report.h"

#include <cstdio>

#include "platform/dos/cp437.h"

namespace {

// The backslash is escaped too, as \x5C, so a \xNN in the output can only stand for one byte of
// the name and not for four typed characters.
std::string Escaped(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    // As a plain char, a byte from 80h up may be negative and would print as more than two hex
    // digits.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '\\') {
      out += c;
      continue;
    }
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02X", byte);
    out += hex;
  }
  return out;
}

// Conversion comes before escaping. The bytes of a multi-byte UTF-8 character are all 80h or
// above, so no quote or backslash can turn up inside one.
std::string JsonString(std::string_view cp437_bytes) {
  std::string out = "\"";
  for (char c : cp437::ToUtf8(cp437_bytes)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A text already at the width or beyond it comes back whole, never cut, and pushes the rest of its
// line to the right.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

std::string ChecksText(const GroupLink& link) {
  std::string out;
  for (LinkCheck check : link.Checks) {
    if (!out.empty()) out += ", ";
    out += LinkWords(check);
  }
  return out;
}

}  // namespace

std::string DuplicateReportText(const DuplicateReport& report) {
  std::string out;
  const std::size_t groups = report.Groups.size();
  // The count words the sentence: 0 gives "No group of users", 1 gives "1 group of users", 3 gives
  // "3 groups of users".
  out += groups == 0 ? std::string("No group") : std::to_string(groups) + (groups == 1 ? " group" : " groups");
  out += " of users the checks link, among " + std::to_string(report.Users) + " users\n";
  for (std::size_t g = 0; g < groups; ++g) {
    const DuplicateGroup& group = report.Groups[g];
    out += "\nGroup " + std::to_string(g + 1) + ": users";
    for (std::size_t i = 0; i < group.Members.size(); ++i)
      out += (i == 0 ? " " : ", ") + std::to_string(group.Members[i].Number);
    out += "\n";
    // Logins are escaped before they are padded, so the 26 columns count what is printed: one byte
    // 81h takes four of them.
    for (const GroupMember& member : group.Members)
      out += "  User#" + Padded(std::to_string(member.Number), 7) + Padded(Escaped(member.Login), 26) +
             Escaped(member.RealName) + "\n";
    for (const GroupLink& link : group.Links)
      out += "    #" + std::to_string(group.Members[link.A].Number) + " & #" +
             std::to_string(group.Members[link.B].Number) + ": " + ChecksText(link) + "\n";
  }
  return out;
}

std::string DuplicateReportJson(const DuplicateReport& report) {
  std::string out = "{\"users\": " + std::to_string(report.Users) + ", \"skipped\": [";
  std::vector<std::string> skipped = report.Skipped;
  // The fields not asked are listed under both keys, so a program that reads only "skipped" still
  // learns of every field left out.
  skipped.insert(skipped.end(), report.NotAsked.begin(), report.NotAsked.end());
  for (std::size_t i = 0; i < skipped.size(); ++i) out += (i ? ", " : "") + JsonString(skipped[i]);
  out += "]";
  // The key is left out when the list is empty; a program must take its absence as "none".
  if (!report.NotAsked.empty()) {
    out += ", \"not_asked\": [";
    for (std::size_t i = 0; i < report.NotAsked.size(); ++i) out += (i ? ", " : "") + JsonString(report.NotAsked[i]);
    out += "]";
  }
  out += ", \"groups\": [";
  for (std::size_t g = 0; g < report.Groups.size(); ++g) {
    const DuplicateGroup& group = report.Groups[g];
    out += g ? ",\n  " : "\n  ";
    out += "{\"members\": [";
    for (std::size_t i = 0; i < group.Members.size(); ++i) {
      const GroupMember& member = group.Members[i];
      out += (i ? ", " : "") + std::string("{\"number\": ") + std::to_string(member.Number) +
             ", \"login\": " + JsonString(member.Login) + ", \"real_name\": " + JsonString(member.RealName) + "}";
    }
    out += "],\n   \"links\": [";
    for (std::size_t i = 0; i < group.Links.size(); ++i) {
      const GroupLink& link = group.Links[i];
      out += (i ? ", " : "") + std::string("{\"users\": [") + std::to_string(group.Members[link.A].Number) + ", " +
             std::to_string(group.Members[link.B].Number) + "], \"checks\": [";
      for (std::size_t c = 0; c < link.Checks.size(); ++c)
        out += (c ? ", " : "") + JsonString(LinkWords(link.Checks[c]));
      out += "]}";
    }
    out += "]}";
  }
  // With no groups the bracket closes on the same line, "groups": []; otherwise the last group
  // ended without a line break and needs one first.
  out += report.Groups.empty() ? "]}\n" : "\n]}\n";
  return out;
}
