// A user list of many records for the measurements: the new user's record
// last, and no other record like it by any check.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/user_base/user_record.h"
#include "bench_support.h"

namespace bench {

// Record k (from 0) of the list; the last one is the new user's.
inline void FillRecord(unsigned char* record, std::size_t k, std::size_t count) {
  std::memset(record, 0, UserRecordSize);
  const bool new_user = k + 1 == count;
  const std::string id = std::to_string(k + 1);
  using namespace user_record;
  PutFieldText(record, Name, new_user ? "New Caller" : "Member " + id);
  PutFieldText(record, RealName, new_user ? "Newton Caller" : "Real Person " + id);
  PutFieldText(record, Address, new_user ? "1 Fresh Lane, Newtown" : id + " Long Road, Bigtown");
  PutFieldText(record, Phone, new_user ? "(999) NEW-000-0000" : "555-" + id);
  // User numbers are 16 bits; the list's numbers repeat beyond 32767, which
  // the scan does not mind: only the new user's own number must be unique.
  PutFieldNumber(record, static_cast<std::int16_t>(new_user ? 32767 : (k % 32000) + 1));
}

// Record k of a list of varied users, as a real board has them: logins and
// real names of two to seven syllables, streets, towns and phone numbers
// drawn at random (the same for every k on every run). The extra checks'
// keys cost most when names vary: most share the new user's letters and
// lengths. The last record is the new user's, whom none is like.
inline void FillVariedRecord(unsigned char* record, std::size_t k, std::size_t count) {
  if (k + 1 == count) {
    FillRecord(record, k, count);
    return;
  }
  static constexpr const char* Syllables[] = {"an", "bel", "cor", "da",  "el", "fin", "gar", "ho", "is", "jon",
                                              "ka", "lin", "mar", "nor", "o",  "per", "qui", "ro", "sa", "ter",
                                              "u",  "vin", "wen", "xa",  "yo", "zel", "mi",  "ra", "to", "le"};
  static constexpr const char* Streets[] = {"Street", "Road", "Avenue", "Lane", "Drive", "Court", "Way", "Place"};
  std::uint64_t state = (k + 1) * 0x9E3779B97F4A7C15ull;
  auto next = [&state](std::uint64_t below) {
    state ^= state >> 33;
    state *= 0xFF51AFD7ED558CCDull;
    state ^= state >> 29;
    return state % below;
  };
  auto word = [&](std::size_t syllables) {
    std::string text;
    for (std::size_t i = 0; i < syllables; ++i) text += Syllables[next(std::size(Syllables))];
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
  };
  // A name of two to seven syllables: one word, or a first and a last.
  auto name = [&] {
    const std::size_t syllables = 2 + next(6);
    if (syllables < 4 || next(4) == 0) return word(syllables);
    const std::size_t first = 1 + next(syllables - 2);
    return word(first) + " " + word(syllables - first);
  };
  std::memset(record, 0, UserRecordSize);
  using namespace user_record;
  PutFieldText(record, Name, name());
  PutFieldText(record, RealName, name());
  PutFieldText(record, Address,
               std::to_string(1 + next(9999)) + " " + word(2 + next(2)) + " " + Streets[next(std::size(Streets))] +
                   ", " + word(2 + next(2)));
  char phone[16];
  std::snprintf(phone, sizeof phone, "%03u-%03u-%04u", static_cast<unsigned>(200 + next(800)),
                static_cast<unsigned>(next(1000)), static_cast<unsigned>(next(10000)));
  PutFieldText(record, Phone, phone);
  PutFieldNumber(record, static_cast<std::int16_t>((k % 32000) + 1));
}

enum class Users { Numbered, Varied };

// A user list in a fresh temporary directory, written in blocks so that
// making it needs no more memory than the scan.
class ListFile {
 public:
  explicit ListFile(std::size_t count, Users users = Users::Numbered) : path_(dir_.Dir() + "/user.lst") {
    std::FILE* out = std::fopen(path_.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot create " + path_);
    std::vector<unsigned char> block(UserRecordSize * 100);
    for (std::size_t k = 0; k < count;) {
      std::size_t n = 0;
      for (; n < 100 && k < count; ++n, ++k) {
        if (users == Users::Varied) {
          FillVariedRecord(block.data() + n * UserRecordSize, k, count);
        } else {
          FillRecord(block.data() + n * UserRecordSize, k, count);
        }
      }
      if (std::fwrite(block.data(), UserRecordSize, n, out) != n) throw std::runtime_error("write failed");
    }
    if (std::fclose(out) != 0) throw std::runtime_error("close failed");
  }
  const std::string& Dir() const { return dir_.Dir(); }
  const std::string& Path() const { return path_; }

 private:
  TempDir dir_;
  std::string path_;
};

}  // namespace bench
