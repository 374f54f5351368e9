// A board's SQLite user base read in short batches.
//
// The database is opened read-only with a busy timeout. Each batch is its
// own statement (and so its own read transaction) over the next users by
// number, so the door never holds the database while it talks to the
// caller, and the board can write between two batches.
//
// Every page query is watched as it runs: a page that takes longer than
// UserBasePageLimitMs (an endless recursive view in a table's place) is
// given up and the base named as not read to its end, and a signal that
// asks the door to end ends it within the page, and within the wait for a
// board that is writing (proc::EndIfSignalled). The waits and the page's
// time are the door's clock's (dos::CurrentClock).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/user_base/sqlite_handles.h"
#include "app/user_base/user_base.h"

// How long a batch waits for a board that is writing.
constexpr int UserBaseBusyTimeoutMs = 2000;
// Users per batch.
constexpr int UserBaseBatchSize = 256;
// The longest a page query may run: a page of the largest boards' bases
// takes a few milliseconds.
constexpr int UserBasePageLimitMs = 5000;

// Opens `path` read-only with the busy timeout and the page watch; null
// with `reason` set.
SqliteDatabase OpenReadOnlyDatabase(std::string_view path, std::string& reason);

// Starts the watch of one page query: its time runs from now.
void StartPage();
// Why a page query of `db` stopped with `rc` (neither a row nor its end):
// SQLite's words, or the page watch's. A page stopped by a signal that asks
// the door to end ends the process instead.
std::string PageFault(sqlite3* db, int rc);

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
