// `make`: the source read line by line into records, then the list written.
#include "tools/userlist/make.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string_view>
#include <vector>

#include "app/user_base/list_place.h"
#include "app/user_base/user_list_text.h"
#include "platform/dos/ascii.h"
#include "platform/dos/temp_names.h"
#include "tools/userlist/exit_codes.h"
#include "tools/userlist/records.h"
#include "tools/userlist/standard_output.h"

namespace userlist {
namespace {

using user_list_text::Escape;
using user_list_text::ParseUserNumber;
using user_list_text::SplitFields;

// Empty lines and lines whose first non-blank character is "#".
bool IsComment(std::string_view line) {
  const std::string_view trimmed = dos::WithoutBlanksAround(line);
  return trimmed.empty() || trimmed.front() == '#';
}

// The record of one source line; false, with the error's words, for a bad
// line.
bool RecordOfLine(const std::string& line, Record& record, std::string& error) {
  std::vector<std::string> fields;
  if (!SplitFields(line, fields, error)) return false;
  if (fields.size() != 5) {
    error = "expected 5 fields (number|name|real name|address|phone), found " + std::to_string(fields.size());
    return false;
  }
  std::int16_t number = 0;
  if (!ParseUserNumber(fields[0], number)) {
    error = "the user number \"" + Escape(fields[0]) + "\" is not a number from -32768 to 32767";
    return false;
  }
  record.assign(RecordSize, 0);
  for (std::size_t i = 0; i < std::size(user_record::TextFields); ++i) {
    const Field& field = user_record::TextFields[i];
    const std::string& text = fields[i + 1];
    if (text.size() > field.MaxLength()) {
      error = "the " + std::string(field.Label) + " has " + std::to_string(text.size()) +
              " characters; it holds at most " + std::to_string(field.MaxLength());
      return false;
    }
    PutText(record, field, text);
  }
  PutUserNumber(record, number);
  return true;
}

// The door expects user n as the n-th record: a line that breaks the rule
// is noted on standard error (the record is written all the same).
void NoteMisplacedUser(const std::string& source_path, int line_number, const Record& record, std::size_t place) {
  const std::int16_t number = GetUserNumber(record);
  if (static_cast<long>(number) != static_cast<long>(place))
    std::cerr << source_path << ":" << line_number << ": note: user #" << number << " is record " << place
              << "; the door's name test reads record " << number << " for this user\n";
}

// The records of the source in the order of its lines; false when it cannot
// be read or has a bad line (standard error says which).
bool ReadSource(const std::string& source_path, std::vector<Record>& records) {
  std::ifstream source(source_path, std::ios::binary);
  if (!source) {
    std::cerr << "userlist: cannot open " << source_path << ": " << std::strerror(errno) << "\n";
    return false;
  }
  std::string line;
  int line_number = 0;
  while (std::getline(source, line)) {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (IsComment(line)) continue;
    Record record;
    std::string error;
    if (!RecordOfLine(line, record, error)) {
      std::cerr << source_path << ":" << line_number << ": " << error << "\n";
      return false;
    }
    NoteMisplacedUser(source_path, line_number, record, records.size() + 1);
    records.push_back(std::move(record));
  }
  if (source.bad()) {
    std::cerr << "userlist: cannot read " << source_path << "\n";
    return false;
  }
  return true;
}

// A failed write of the list: what failed ("create" or "write") and the
// system's error.
struct WriteFault {
  const char* What = "write";
  int Error = 0;
};

// Written as it is, to an OUTPUT that is no regular file (/dev/stdout, a
// FIFO) or a link.
WriteFault WriteInPlace(const std::string& output_path, const std::vector<Record>& records) {
  std::FILE* list = std::fopen(output_path.c_str(), "wb");
  if (!list) return {"create", errno};
  bool ok = true;
  for (const Record& record : records) ok = ok && std::fwrite(record.data(), 1, record.size(), list) == record.size();
  ok = (std::fclose(list) == 0) && ok;
  return {"write", ok ? 0 : errno};
}

// Written under a temporary name and renamed over OUTPUT: a door reading the
// list meanwhile, and a stop by a signal, find the old list or the new one
// whole.
WriteFault WriteReplacing(const std::string& output_path, const std::vector<Record>& records) {
  dos::ReplacingFile list(output_path);
  if (const int failed = list.Create(); failed != 0) return {"create", failed};
  int error = 0;
  for (std::size_t i = 0; error == 0 && i < records.size(); ++i)
    error = list.Write(records[i].data(), records[i].size());
  if (error == 0) error = list.Place();
  return {"write", error};
}

// Writes the records as OUTPUT, as the import writes: never over the
// source, nor over WWIV's base.
int WriteList(const std::string& source_path, const std::string& output_path, const std::vector<Record>& records) {
  const std::string refused = RefusedListPlace(output_path, output_path, {source_path, "source", "make"});
  if (!refused.empty()) {
    std::cerr << "userlist: " << refused << "\n";
    return ExitIo;
  }
  struct stat there {};
  const bool in_place = lstat(output_path.c_str(), &there) == 0 && !S_ISREG(there.st_mode);
  const WriteFault fault = in_place ? WriteInPlace(output_path, records) : WriteReplacing(output_path, records);
  if (fault.Error != 0) {
    std::cerr << "userlist: cannot " << fault.What << " " << output_path << ": " << std::strerror(fault.Error) << "\n";
    return ExitIo;
  }
  return ExitOk;
}

}  // namespace

int MakeList(const std::string& source_path, const std::string& output_path) {
  std::vector<Record> records;
  if (!ReadSource(source_path, records)) return ExitIo;
  if (const int code = WriteList(source_path, output_path, records); code != ExitOk) return code;
  out << output_path << ": " << records.size() << " records of " << RecordSize << " bytes\n";
  return ExitOk;
}

}  // namespace userlist
