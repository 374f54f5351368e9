// A board's SQLite user base read in short batches.
//
// The database is opened read-only with a busy timeout. Each batch is its
// own statement (and so its own read transaction) over the next users by
// number, so the door never holds the database while it talks to the
// caller, and the board can write between two batches.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/user_base/user_base.h"

// How long a batch waits for a board that is writing.
constexpr int UserBaseBusyTimeoutMs = 2000;
// Users per batch.
constexpr int UserBaseBatchSize = 256;

struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteDatabase = std::unique_ptr<sqlite3, SqliteCloser>;

// Opens `path` read-only with the busy timeout; null with `reason` set.
SqliteDatabase OpenReadOnlyDatabase(std::string_view path, std::string& reason);

// `batch_sql` selects (user number, name, real name, location, e-mail) of
// the users whose number is greater than ?1, by number, at most ?2 of them.
class SqliteUserQuery final : public UserBase {
 public:
  // The texts in `charset` (UserBaseSource::Charset).
  SqliteUserQuery(SqliteDatabase db, std::string batch_sql, dos::TextCharset charset)
      : db_(std::move(db)), sql_(std::move(batch_sql)), charset_(charset) {}
  bool Next(BaseUser& user) override;
  // Reads the first batch; false with `reason` set when the query fails.
  bool Start(std::string& reason);

 private:
  struct Row {
    std::int64_t Number;
    std::string Name;
    std::string RealName;
    std::string Location;
    std::string Email;
  };
  bool ReadBatch(std::string& reason);

  SqliteDatabase db_;
  std::string sql_;
  dos::TextCharset charset_;
  std::vector<Row> rows_;
  std::size_t next_ = 0;
  std::int64_t last_number_ = INT64_MIN;
  bool at_end_ = false;
};
