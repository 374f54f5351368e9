// The keys by which the extra checks compare two users' fields: two fields
// are alike when their keys are equal (phone numbers: when their digits
// agree). A key of an empty field is empty, and an empty key matches
// nothing.
//
// Words are runs of letters and digits; bytes from 80h up (code page 437
// letters) count as letters, an apostrophe inside a word is dropped
// ("O'Brien" is "obrien"), and every other byte (blanks, punctuation)
// separates words. The letters A to Z are taken in small letters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The fewest digits whose agreement with the end of a longer number is the
// same number ("555-0199" and "+1 (212) 555-0199").
constexpr std::size_t ShortestPhoneEnd = 7;

// The digits of a phone number, in order.
void PhoneDigitsInto(std::string_view phone, std::string& digits);
std::string PhoneDigits(std::string_view phone);
// True when two numbers' digits are one number: equal, or, where one has
// more digits, the shorter (at least ShortestPhoneEnd digits) equals the end
// of the longer.
bool SamePhoneDigits(std::string_view a, std::string_view b);
// The same for a phone number as it is written and the digits of another,
// without making its digits.
bool PhoneMatchesDigits(std::string_view phone, std::string_view digits);
// True when the digits of `text`, in order, are `digits`.
bool DigitsAre(std::string_view text, std::string_view digits);

// A name's key: its words sorted, joined without blanks ("Deckard, Rick"
// and "rick deckard" are "deckardrick").
void NameKeyInto(std::string_view name, std::string& key);
std::string NameKey(std::string_view name);

// An address's key: its words in their order, each of the usual street words
// in its short form (app/checks/street_words.h), joined without blanks.
void AddressKeyInto(std::string_view address, std::string& key);
std::string AddressKey(std::string_view address);

// An e-mail address's key: without the blanks around it, in small letters.
std::string EmailKey(std::string_view email);
// An IP address's key: without the blanks around it, in small letters
// (IPv6 digits); empty for a loopback address (127.0.0.0/8, ::1, the same
// mapped into IPv6, "localhost").
std::string IpKey(std::string_view ip);

// What a name's key is made of, found without making the key: how many
// characters it has and which (one bit for each digit and small letter,
// the bytes from 80h up sharing the rest). Names whose keys are equal have
// equal shapes, and names whose keys are one edit apart have lengths at
// most one apart and at most two bits that differ: so most names are told
// apart by their shapes alone.
struct NameShape {
  std::uint32_t Length = 0;
  std::uint64_t Characters = 0;
};
NameShape ShapeOfName(std::string_view name);
// Its two parts alone: the length is cheap, and tells most names apart.
std::uint32_t NameLength(std::string_view name);
std::uint64_t NameCharacters(std::string_view name);
// How many of a name's characters have their bit outside `allowed`, counted
// up to `limit`. A name whose key is another's has none outside that one's
// characters, and a name one edit from it at most one: most names are told
// apart by their first few characters.
std::uint32_t CharactersOutside(std::string_view name, std::uint64_t allowed, std::uint32_t limit);
// For one `allowed` set and many names, the quick way past most of them:
// a name's length (NameLength) when that is among `lengths` (bit n for
// length n, bit 63 for 63 and more) and at most one of its bytes has its
// bit outside the set (CharactersOutside); 0 for any other name. Sixteen
// bytes at a time where the processor can, never reading a byte beyond the
// name.
class OutsideCount {
 public:
  explicit OutsideCount(std::uint64_t allowed);
  std::uint32_t NearLength(std::string_view name, std::uint64_t lengths) const;

 private:
  std::uint8_t outside_[256];  // 1 for a byte whose bit is outside the set
  // The set's digits and small letters as two tables that a processor with
  // SSSE3 looks sixteen bytes up in at once: by the low half of a byte, the
  // high halves in the set as bits; each high half's bit.
  alignas(16) std::uint8_t by_low_half_[16] = {};
  alignas(16) std::uint8_t high_half_bit_[16] = {};
  bool look_up_ = false;
};
bool MayBeSameName(const NameShape& a, const NameShape& b);
bool MayBeOneEditApart(const NameShape& a, const NameShape& b);
