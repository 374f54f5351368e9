// What every use of a board's SQLite database shares: the database and its
// statements closed by their owners, and a column's text as the door keeps
// it.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>

#include "app/user_base/database_text.h"

struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteDatabase = std::unique_ptr<sqlite3, SqliteCloser>;

struct SqliteFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteFinalizer>;

// The text of `column` of the statement's row, in `charset` as DatabaseText
// gives it; "" for NULL.
inline std::string SqliteColumnText(sqlite3_stmt* statement, int column, dos::TextCharset charset) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  if (text == nullptr) return std::string();
  return DatabaseText(std::string_view(reinterpret_cast<const char*>(text),
                                       static_cast<std::size_t>(sqlite3_column_bytes(statement, column))),
                      charset);
}
