#include "app/checks/match_keys.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "app/checks/street_words.h"
#include "platform/dos/ascii.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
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

// Bit n of `lengths` for length n, bit 63 for 63 and more.
bool Among(std::uint64_t lengths, std::uint32_t length) { return ((lengths >> (length < 63 ? length : 63)) & 1) != 0; }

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

std::string EmailKey(std::string_view email) { return LowerCase(dos::WithoutBlanksAround(email)); }

std::string IpKey(std::string_view ip) {
  std::string key = LowerCase(dos::WithoutBlanksAround(ip));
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

OutsideCount::OutsideCount(std::uint64_t allowed) {
  for (int c = 0; c < 256; ++c) outside_[c] = (Shapes.Of[c] & ~allowed) != 0;
  for (int c = 0; c < 128; ++c) {
    const bool digit_or_small = IsDigit(static_cast<char>(c)) || (c >= 'a' && c <= 'z');
    if (digit_or_small && (Shapes.Of[c] & allowed) != 0)
      by_low_half_[c & 0x0F] |= static_cast<std::uint8_t>(1u << (c >> 4));
  }
  for (int half = 0; half < 8; ++half) high_half_bit_[half] = static_cast<std::uint8_t>(1u << half);
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
  look_up_ = __builtin_cpu_supports("ssse3");
#endif
}

#if defined(__SSE2__)
namespace {

// The `n` bytes (1 to 16) at `bytes` in the low bytes of a vector, the rest
// zero: two loads that overlap, as a small copy is made, so that no byte
// outside the name is read.
inline __attribute__((always_inline)) __m128i LoadUpTo16(const unsigned char* bytes, std::size_t n) {
  if (n >= 8) {
    std::uint64_t low, high;
    std::memcpy(&low, bytes, 8);
    std::memcpy(&high, bytes + n - 8, 8);
    high = n > 8 ? high >> ((16 - n) * 8) : 0;  // without the bytes `low` holds
    return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
  }
  if (n >= 4) {
    std::uint32_t low, high;
    std::memcpy(&low, bytes, 4);
    std::memcpy(&high, bytes + n - 4, 4);
    high = n > 4 ? high >> ((8 - n) * 8) : 0;
    return _mm_cvtsi64_si128(static_cast<long long>(low | std::uint64_t{high} << 32));
  }
  std::uint32_t word = bytes[0];
  if (n > 1) word |= std::uint32_t{bytes[1]} << 8;
  if (n > 2) word |= std::uint32_t{bytes[2]} << 16;
  return _mm_cvtsi32_si128(static_cast<int>(word));
}

#if defined(__GNUC__) || defined(__clang__)
#define SSSE3_HELPER __attribute__((target("ssse3"), always_inline)) inline

// The digits and letters of 16 bytes, and (`folded`: A to Z as small
// letters) those of them that are not in the set of the two tables.
SSSE3_HELPER __m128i Words(__m128i chunk, __m128i folded) {
  const __m128i digit =
      _mm_and_si128(_mm_cmpgt_epi8(chunk, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(chunk, _mm_set1_epi8('9' + 1)));
  const __m128i letter =
      _mm_and_si128(_mm_cmpgt_epi8(folded, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(folded, _mm_set1_epi8('z' + 1)));
  return _mm_or_si128(digit, letter);
}
SSSE3_HELPER __m128i NotInSet(__m128i folded, __m128i by_low_half, __m128i high_half_bit) {
  const __m128i low = _mm_and_si128(folded, _mm_set1_epi8(0x0F));
  const __m128i high = _mm_and_si128(_mm_srli_epi16(folded, 4), _mm_set1_epi8(0x0F));
  const __m128i rows = _mm_shuffle_epi8(by_low_half, low);
  const __m128i bits = _mm_shuffle_epi8(high_half_bit, high);
  return _mm_cmpeq_epi8(_mm_and_si128(rows, bits), _mm_setzero_si128());
}
// The bytes set in `mask`: two sums, of the low and of the high eight.
SSSE3_HELPER __m128i Ones(__m128i mask) {
  return _mm_sad_epu8(_mm_and_si128(mask, _mm_set1_epi8(1)), _mm_setzero_si128());
}
SSSE3_HELPER std::uint32_t Total(__m128i sums) {
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
}

constexpr std::uint32_t HighBytes = 0xFFFFFFFF;

// OutsideCount::NearLength sixteen bytes at a time, both counts made alike
// (no branch on the name's length); HighBytes for a name with a byte from
// 80h up, which the table must count.
// The counts of one chunk, added to the sums.
struct Sums {
  __m128i length, outside, high;
};
SSSE3_HELPER void Count(__m128i chunk, __m128i by_low_half, __m128i high_half_bit, Sums& sums) {
  const __m128i folded = _mm_or_si128(chunk, _mm_set1_epi8(0x20));
  const __m128i words = Words(chunk, folded);
  sums.length = _mm_add_epi64(sums.length, Ones(words));
  sums.outside = _mm_add_epi64(sums.outside, Ones(_mm_and_si128(NotInSet(folded, by_low_half, high_half_bit), words)));
  sums.high = _mm_or_si128(sums.high, chunk);
}

__attribute__((target("ssse3"))) std::uint32_t NearLengthBySsse3(const unsigned char* bytes, std::size_t size,
                                                                 std::uint64_t lengths,
                                                                 const std::uint8_t* by_low_half_bytes,
                                                                 const std::uint8_t* high_half_bit_bytes) {
  const __m128i by_low_half = _mm_load_si128(reinterpret_cast<const __m128i*>(by_low_half_bytes));
  const __m128i high_half_bit = _mm_load_si128(reinterpret_cast<const __m128i*>(high_half_bit_bytes));
  Sums sums{_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
  if (size > 16 && size <= 32) {
    // The first sixteen bytes, and the last sixteen without those the first
    // hold: one way for every length of most real names.
    static const std::uint8_t kept_from[32] = {0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                                               0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    Count(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), by_low_half, high_half_bit, sums);
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + size - 16));
    Count(_mm_and_si128(last, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept_from + (size - 16)))), by_low_half,
          high_half_bit, sums);
  } else {
    for (std::size_t i = 0; i < size; i += 16) {
      const __m128i chunk = i + 16 <= size ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i))
                                           : LoadUpTo16(bytes + i, size - i);
      Count(chunk, by_low_half, high_half_bit, sums);
    }
  }
  if (_mm_movemask_epi8(sums.high) != 0) return HighBytes;
  const std::uint32_t counted = Total(sums.length);
  return Among(lengths, counted) && Total(sums.outside) < 2 ? counted : 0;
}
#undef SSSE3_HELPER
#endif

}  // namespace
#endif

std::uint32_t OutsideCount::NearLength(std::string_view name, std::uint64_t lengths) const {
  // A key has no more characters than its name has bytes.
  if (lengths == 0 || name.size() < static_cast<std::size_t>(std::countr_zero(lengths))) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
  if (look_up_) {
    const std::uint32_t near = NearLengthBySsse3(bytes, name.size(), lengths, by_low_half_, high_half_bit_);
    if (near != HighBytes) return near;
  }
#endif
  std::uint32_t length = 0, outside = 0;
  for (std::size_t j = 0; j < name.size(); ++j) {
    length += Shapes.Of[bytes[j]] != 0;
    outside += outside_[bytes[j]];
  }
  return Among(lengths, length) && outside < 2 ? length : 0;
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
