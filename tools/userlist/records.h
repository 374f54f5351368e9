// The records of a user.lst as the tool reads and writes them: 585 bytes
// each, the fields of app/user_base/user_record.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/user_base/user_record.h"

namespace userlist {

constexpr std::size_t RecordSize = UserRecordSize;

using Field = UserRecordField;
constexpr std::size_t UnusedOffset = user_record::UnusedOffset;

using Record = std::vector<unsigned char>;

void PutText(Record& record, const Field& f, const std::string& text);

// The text of a field; `length_byte` receives the stored length, which a
// damaged list may give larger than the room allows (the text is then cut
// at the room).
std::string GetText(const Record& record, const Field& f, unsigned* length_byte = nullptr);

std::int16_t GetUserNumber(const Record& record);
void PutUserNumber(Record& record, std::int16_t number);

enum class ListState { Whole, Unreadable, Partial };

// Reads the whole records of the list. A partial record at the end is
// reported (the records before it are kept); a list that cannot be read at
// all gives no records.
ListState ReadList(const std::string& path, std::vector<Record>& records);

}  // namespace userlist
