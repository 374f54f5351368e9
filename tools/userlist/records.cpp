// Reading a user.lst's records, and the fields of one.
#include "tools/userlist/records.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

namespace userlist {

// Loads a user.lst into byte vectors and passes field access on to the user_record helpers, which
// work on the raw bytes. The accessors check no sizes, so a record must already hold RecordSize
// bytes.
void PutText(Record& record, const Field& f, const std::string& text) {
  user_record::PutFieldText(record.data(), f, text);
}

std::string GetText(const Record& record, const Field& f, unsigned* length_byte) {
  if (length_byte) *length_byte = record[f.Offset];
  return std::string(user_record::FieldText(record.data(), f));
}

std::int16_t GetUserNumber(const Record& record) { return user_record::FieldNumber(record.data()); }

void PutUserNumber(Record& record, std::int16_t number) { user_record::PutFieldNumber(record.data(), number); }

ListState ReadList(const std::string& path, std::vector<Record>& records) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "userlist: cannot open " << path << ": " << std::strerror(errno) << "\n";
    return ListState::Unreadable;
  }
  // One buffer serves every read and push_back copies it, so the bytes of a short last read never
  // enter the list. Records are appended to whatever the vector already holds.
  Record record(RecordSize);
  while (in.read(reinterpret_cast<char*>(record.data()), RecordSize)) records.push_back(record);
  if (in.bad()) {
    std::cerr << "userlist: cannot read " << path << "\n";
    return ListState::Unreadable;
  }
  // The count is that of the read that failed: 0 when the file ends on a record boundary or is
  // empty, which makes it Whole.
  if (in.gcount() != 0) {
    std::cerr << "userlist: " << path << " ends in a partial record of " << in.gcount() << " bytes after "
              << records.size() << " whole records of " << RecordSize << " (the door stops there with I/O error 100)\n";
    return ListState::Partial;
  }
  return ListState::Whole;
}

}  // namespace userlist
