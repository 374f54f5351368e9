// A user list of many records for the measurements: the new user's record
// last, and no other record like it by any check.
#pragma once

#include <cstdio>
#include <cstring>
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

// A user list in a fresh temporary directory, written in blocks so that
// making it needs no more memory than the scan.
class ListFile {
 public:
  explicit ListFile(std::size_t count) : path_(dir_.Dir() + "/user.lst") {
    std::FILE* out = std::fopen(path_.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot create " + path_);
    std::vector<unsigned char> block(UserRecordSize * 100);
    for (std::size_t k = 0; k < count;) {
      std::size_t n = 0;
      for (; n < 100 && k < count; ++n, ++k) FillRecord(block.data() + n * UserRecordSize, k, count);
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
