#include "app/checks/match_keys.h"

#include <algorithm>
#include <bit>

#include "app/checks/street_words.h"
#include "platform/dos/ascii.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsWordCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || byte >= 0x80;
}

// Calls `word` with each word of `text` in small letters, in order. The
// word's characters are in `scratch`, which the call may not keep.
template <class WordFn>
void ForEachWord(std::string_view text, std::string& scratch, WordFn word) {
  scratch.clear();
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : ' ';
    if (IsWordCharacter(c)) {
      scratch += dos::LowCase(c);
      continue;
    }
    // An apostrophe between two word characters joins them.
    if (c == '\'' && !scratch.empty() && i + 1 < text.size() && IsWordCharacter(text[i + 1])) continue;
    if (!scratch.empty()) word(std::string_view(scratch));
    scratch.clear();
  }
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = dos::LowCase(c);
  return out;
}

bool IsLoopback(std::string_view ip) {
  if (ip.starts_with("::ffff:")) ip.remove_prefix(7);
  return ip.starts_with("127.") || ip == "::1" || ip == "0:0:0:0:0:0:0:1" || ip == "localhost";
}

std::uint64_t CharacterBit(char c) {
  if (IsDigit(c)) return std::uint64_t{1} << (c - '0');
  if (c >= 'a' && c <= 'z') return std::uint64_t{1} << (10 + (c - 'a'));
  return std::uint64_t{1} << (36 + static_cast<unsigned char>(c) % 28);
}

}  // namespace

void PhoneDigitsInto(std::string_view phone, std::string& digits) {
  digits.clear();
  for (char c : phone)
    if (IsDigit(c)) digits += c;
}

std::string PhoneDigits(std::string_view phone) {
  std::string digits;
  PhoneDigitsInto(phone, digits);
  return digits;
}

bool SamePhoneDigits(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return false;
  if (a.size() == b.size()) return a == b;
  const std::string_view shorter = a.size() < b.size() ? a : b;
  const std::string_view longer = a.size() < b.size() ? b : a;
  return shorter.size() >= ShortestPhoneEnd && longer.ends_with(shorter);
}

void NameKeyInto(std::string_view name, std::string& key) {
  // A name has a few words: they are kept in one buffer, each as its start
  // and length, and sorted as views.
  static thread_local std::string scratch, words;
  static thread_local std::string_view views[32];
  std::size_t starts[32], lengths[32], count = 0;
  words.clear();
  ForEachWord(name, scratch, [&](std::string_view word) {
    if (count == 32) {
      // More words than any name has: the rest joins the last.
      words += word;
      lengths[31] += word.size();
      return;
    }
    starts[count] = words.size();
    lengths[count] = word.size();
    words += word;
    ++count;
  });
  for (std::size_t i = 0; i < count; ++i) views[i] = std::string_view(words).substr(starts[i], lengths[i]);
  std::sort(views, views + count);
  key.clear();
  for (std::size_t i = 0; i < count; ++i) key += views[i];
}

std::string NameKey(std::string_view name) {
  std::string key;
  NameKeyInto(name, key);
  return key;
}

void AddressKeyInto(std::string_view address, std::string& key) {
  static thread_local std::string scratch;
  key.clear();
  ForEachWord(address, scratch, [&](std::string_view word) { key += ShortStreetWord(word); });
}

std::string AddressKey(std::string_view address) {
  std::string key;
  AddressKeyInto(address, key);
  return key;
}

std::string EmailKey(std::string_view email) { return LowerCase(Trimmed(email)); }

std::string IpKey(std::string_view ip) {
  std::string key = LowerCase(Trimmed(ip));
  if (IsLoopback(key)) key.clear();
  return key;
}

NameShape ShapeOfName(std::string_view name) {
  NameShape shape;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (!IsWordCharacter(c)) continue;
    ++shape.Length;
    shape.Characters |= CharacterBit(dos::LowCase(c));
  }
  return shape;
}

bool MayBeSameName(const NameShape& a, const NameShape& b) {
  return a.Length == b.Length && a.Characters == b.Characters && a.Length > 0;
}

bool MayBeOneEditApart(const NameShape& a, const NameShape& b) {
  const std::uint32_t longer = a.Length > b.Length ? a.Length : b.Length;
  const std::uint32_t shorter = a.Length > b.Length ? b.Length : a.Length;
  return longer - shorter <= 1 && shorter > 0 && std::popcount(a.Characters ^ b.Characters) <= 2;
}
