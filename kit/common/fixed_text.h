// A text of fixed capacity: a length and at most N bytes of code page 437.
// Assigning a longer value keeps its first N characters without a report,
// as every text of the session, the user list and the drop files does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

template <std::size_t N>
class FixedText {
  static_assert(N >= 1 && N <= 255, "a text holds at most 255 characters");

 public:
  static constexpr std::size_t Capacity = N;

  constexpr FixedText() = default;
  constexpr FixedText(std::string_view s) { Assign(s); }
  constexpr FixedText(const char* s) { Assign(std::string_view(s)); }
  constexpr FixedText(const std::string& s) { Assign(std::string_view(s)); }
  template <std::size_t M>
  constexpr FixedText(const FixedText<M>& other) {
    Assign(other.View());
  }

  constexpr FixedText& operator=(std::string_view s) {
    Assign(s);
    return *this;
  }
  constexpr FixedText& operator=(const char* s) {
    Assign(std::string_view(s));
    return *this;
  }
  constexpr FixedText& operator=(const std::string& s) {
    Assign(std::string_view(s));
    return *this;
  }
  template <std::size_t M>
  constexpr FixedText& operator=(const FixedText<M>& other) {
    Assign(other.View());
    return *this;
  }

  constexpr std::size_t size() const { return length_; }
  constexpr bool empty() const { return length_ == 0; }
  constexpr const char* data() const { return chars_; }
  constexpr char operator[](std::size_t i) const { return chars_[i]; }
  constexpr char& operator[](std::size_t i) { return chars_[i]; }
  // The byte at 1-based position i, as the Pascal-style algorithms count.
  constexpr unsigned char At(std::size_t i) const { return static_cast<unsigned char>(chars_[i - 1]); }
  constexpr unsigned char Back() const { return static_cast<unsigned char>(chars_[length_ - 1]); }

  constexpr std::string_view View() const { return std::string_view(chars_, length_); }
  constexpr operator std::string_view() const { return View(); }
  std::string Str() const { return std::string(chars_, length_); }

  // Appends what fits; the rest is dropped.
  constexpr FixedText& operator+=(std::string_view s) {
    std::size_t room = N - length_;
    std::size_t n = s.size() < room ? s.size() : room;
    for (std::size_t i = 0; i < n; ++i) chars_[length_ + i] = s[i];
    length_ = static_cast<std::uint8_t>(length_ + n);
    return *this;
  }
  constexpr FixedText& operator+=(char c) {
    if (length_ < N) chars_[length_++] = c;
    return *this;
  }
  constexpr void Truncate(std::size_t n) {
    if (n < length_) length_ = static_cast<std::uint8_t>(n);
  }
  constexpr void Clear() { length_ = 0; }

  friend constexpr bool operator==(const FixedText& a, std::string_view b) { return a.View() == b; }
  template <std::size_t M>
  friend constexpr bool operator==(const FixedText& a, const FixedText<M>& b) {
    return a.View() == b.View();
  }

 private:
  constexpr void Assign(std::string_view s) {
    std::size_t n = s.size() < N ? s.size() : N;
    for (std::size_t i = 0; i < n; ++i) chars_[i] = s[i];
    length_ = static_cast<std::uint8_t>(n);
  }

  std::uint8_t length_ = 0;
  char chars_[N] = {};
};

// The capacities the kit uses.
using Text2 = FixedText<2>;
using Text8 = FixedText<8>;
using Text10 = FixedText<10>;
using Text12 = FixedText<12>;
using Text20 = FixedText<20>;
using Text35 = FixedText<35>;
using Text45 = FixedText<45>;
using Text78 = FixedText<78>;
using Text79 = FixedText<79>;
using Text80 = FixedText<80>;
using Text255 = FixedText<255>;

// Joins pieces into one text of at most 255 characters, as a string
// expression does; the result is cut there.
inline Text255 Cat(std::initializer_list<std::string_view> pieces) {
  Text255 out;
  for (std::string_view p : pieces) out += p;
  return out;
}
