// What Synchronet asks a new user: `questions=` (a number, "0x" for hex) in
// the [newuser] section of main.ini in the board's control directory, which
// the board names to every door as SBBSCTRL (or the door is given it as the
// argument SBBSCTRL=%k).
//
// A field the board does not ask is not compared: the board's stock
// new-user script even stores the answer to "Where did you hear about this
// BBS?" in the street-address field when the address is not asked, so every
// "A friend" would match every other.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace synchronet_question {
constexpr std::uint32_t Address = 1u << 2;
constexpr std::uint32_t Phone = 1u << 3;
constexpr std::uint32_t RealName = 1u << 10;
}  // namespace synchronet_question

struct SynchronetQuestions {
  bool Known = false;  // main.ini was read and gives the questions
  std::uint32_t Bits = 0;

  // True when the board asks the question, or when what it asks is unknown.
  bool Asks(std::uint32_t question) const { return !Known || (Bits & question) != 0; }
};

// The questions in the text of a main.ini; not Known when the file has no
// [newuser] questions=, and `fault` says why when its value is no number.
SynchronetQuestions ParseSynchronetQuestions(std::string_view ini, std::string& fault);

// The questions in main.ini of the control directory `control` (a Linux or
// a DOS name); not Known when the file gives none, and `problem` says why
// when it cannot be read or its value is no number.
SynchronetQuestions SynchronetQuestionsIn(std::string_view control, std::string& problem);

// The questions of the board SBBSCTRL names; not Known when SBBSCTRL is
// unset or its main.ini cannot be read or gives none (a problem with the
// file is named in the door log, as a setting problem of SBBSCTRL).
SynchronetQuestions SynchronetQuestionsOfTheBoard();
