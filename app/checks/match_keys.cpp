/*
 * Normalises names, phone numbers, addresses, e-mail and IP addresses into keys that are compared
 * in place of the fields, and offers quick tests on the raw text that rule out pairs before a key
 * is made. Names and addresses are both split by ForEachWord; name words are then sorted, address
 * words keep their order. A name's shape counts the very characters that go into its key. For
 * that, IsWordCharacter, CharacterBit and the SSE2 loop in NameLength must accept the same bytes,
 * or like names would be turned down unseen.
 */
#include "app/checks/match_keys.h"

#include <algorithm>
#include <bit>

#include "app/checks/street_words.h"
#include "platform/dos/ascii.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  // The loop runs one step past the end and reads a blank there, which hands over the last word.
  // "O'Brien, Pat" gives "obrien" and "pat"; a run of separators gives no empty words.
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

// Digits take bits 0 to 9, letters 10 to 35 whatever their case, and the 128 bytes from 80h up
// share the last 28. Bytes 80h and 9Ch both fall on bit 52, for instance. Sharing a bit can only
// let an unlike pair through to the key comparison; it does not make equal names look different.
constexpr std::uint64_t CharacterBit(unsigned char c) {
  if (c >= '0' && c <= '9') return std::uint64_t{1} << (c - '0');
  if (c >= 'a' && c <= 'z') return std::uint64_t{1} << (10 + (c - 'a'));
  if (c >= 'A' && c <= 'Z') return std::uint64_t{1} << (10 + (c - 'A'));
  if (c >= 0x80) return std::uint64_t{1} << (36 + c % 28);
  return 0;
}

// Each byte's bit in a name's shape; 0 for a byte that is no word character.
struct ShapeBits {
  std::uint64_t Of[256];
  constexpr ShapeBits() : Of() {
    for (int c = 0; c < 256; ++c) Of[c] = CharacterBit(static_cast<unsigned char>(c));
  }
};
constexpr ShapeBits Shapes;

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

// Gives the same answer as SamePhoneDigits on the phone's digits, without building them. For
// "1-555-0100" against "5550100" seven digits agree, then the leading 1 is met with none left, and
// the answer rests on whether seven reaches ShortestPhoneEnd.
bool PhoneMatchesDigits(std::string_view phone, std::string_view digits) {
  if (digits.empty()) return false;
  // From the last digits back, as far as the two agree.
  std::size_t left = digits.size(), phone_digits = 0;
  for (std::size_t i = phone.size(); i > 0;) {
    const char c = phone[--i];
    if (!IsDigit(c)) continue;
    ++phone_digits;
    if (left == 0) return digits.size() >= ShortestPhoneEnd;  // the phone has more digits
    if (c != digits[--left]) return false;
  }
  if (phone_digits == 0) return false;
  // With none left, both numbers have the same digits and match at any length; otherwise the phone
  // is the shorter one and must be long enough to count as an ending.
  return left == 0 || phone_digits >= ShortestPhoneEnd;
}

// All digits must agree in order and number, not just the ending; a text without digits matches an
// empty `digits`.
bool DigitsAre(std::string_view text, std::string_view digits) {
  std::size_t next = 0;
  for (char c : text) {
    if (!IsDigit(c)) continue;
    if (next == digits.size() || c != digits[next]) return false;
    ++next;
  }
  return next == digits.size();
}

// This relation does not carry over: one short number can match two longer ones that differ from
// each other. Equal keys alone therefore cannot stand in for it.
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
  // The buffers keep their memory between calls, and each thread has its own, so calls on several
  // threads do not disturb each other.
  static thread_local std::string_view views[32];
  std::size_t starts[32], lengths[32], count = 0;
  words.clear();
  ForEachWord(name, scratch, [&](std::string_view word) {
    if (count == 32) {
      // More words than any name has: the rest joins the last.
      words += word;
      // The 32nd word is the last in the buffer, so text added behind it stays in one piece with
      // it. No character is lost, and the key's size still equals NameLength.
      lengths[31] += word.size();
      return;
    }
    starts[count] = words.size();
    lengths[count] = word.size();
    words += word;
    ++count;
  });
  // Views are taken only now because `words` may move its memory while it grows, which would leave
  // earlier views dangling.
  for (std::size_t i = 0; i < count; ++i) views[i] = std::string_view(words).substr(starts[i], lengths[i]);
  // Sorting makes the order of the words not count: "Rick Deckard" and "Deckard, Rick" both give
  // "deckardrick".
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
  // The key is emptied before the address is read, so `address` must not be a view of `key`.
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
  // An empty key matches nobody, so users who came in through loopback are not linked by it.
  if (IsLoopback(key)) key.clear();
  return key;
}

// Equals the size of the name's key: "O'Brien, Pat" counts 9, as its key has.
std::uint32_t NameLength(std::string_view name) {
  std::uint32_t length = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: a word character is a digit, a letter, or a
  // byte from 80h up (negative as a signed byte).
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= name.size(); i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name.data() + i));
    const __m128i high = _mm_cmplt_epi8(bytes, zero);
    const __m128i digit =
        _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(bytes, _mm_set1_epi8('9' + 1)));
    // Setting bit 20h turns a capital into its small letter, 41h into 61h, and brings no other
    // byte into the range a to z. Bytes from 80h up stay negative and fail both range tests.
    const __m128i folded = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
    const __m128i letter =
        _mm_and_si128(_mm_cmpgt_epi8(folded, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(folded, _mm_set1_epi8('z' + 1)));
    const int mask = _mm_movemask_epi8(_mm_or_si128(high, _mm_or_si128(digit, letter)));
    // The mask has one bit for each of the sixteen bytes, so its set bits are the word characters
    // among them.
    length += static_cast<std::uint32_t>(std::popcount(static_cast<unsigned>(mask)));
  }
#endif
  // Counts the last bytes, fewer than sixteen after the SSE2 loop, or the whole name without it.
  for (; i < name.size(); ++i) length += Shapes.Of[static_cast<unsigned char>(name[i])] != 0;
  return length;
}

std::uint64_t NameCharacters(std::string_view name) {
  std::uint64_t characters = 0;
  for (char c : name) characters |= Shapes.Of[static_cast<unsigned char>(c)];
  return characters;
}

// Counts occurrences, not different characters: "zz" counts 2 when z is not allowed. Blanks and
// punctuation have no bit and are passed over.
std::uint32_t CharactersOutside(std::string_view name, std::uint64_t allowed, std::uint32_t limit) {
  std::uint32_t outside = 0;
  for (char c : name) {
    const std::uint64_t bit = Shapes.Of[static_cast<unsigned char>(c)];
    if ((bit & ~allowed) == 0) continue;
    if (++outside == limit) break;
  }
  return outside;
}

NameShape ShapeOfName(std::string_view name) { return NameShape{NameLength(name), NameCharacters(name)}; }

bool MayBeSameName(const NameShape& a, const NameShape& b) {
  return a.Length == b.Length && a.Characters == b.Characters && a.Length > 0;
}

bool MayBeOneEditApart(const NameShape& a, const NameShape& b) {
  const std::uint32_t longer = a.Length > b.Length ? a.Length : b.Length;
  const std::uint32_t shorter = a.Length > b.Length ? b.Length : a.Length;
  // Replacing a letter can take one character out of the set and bring in another: "blade" and
  // "blaze" differ in d and z, two bits. More than two differing bits cannot come from one edit.
  return longer - shorter <= 1 && shorter > 0 && std::popcount(a.Characters ^ b.Characters) <= 2;
}
