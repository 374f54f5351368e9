#include "app/user_base/sqlite_user_query.h"

#include "app/user_base/host_path.h"
#include "platform/dos/clock.h"
#include "platform/dos/open_retrying.h"
#include "platform/process/termination.h"

namespace {

// The progress check runs every this many of SQLite's virtual machine steps.
constexpr int PageCheckSteps = 10000;
// A board that is writing is waited for in steps of this length.
constexpr int BusyStepMs = 10;

// When the page query under way began (one base is read at a time in a
// thread), and whether the watch gave it up for its time.
thread_local std::int64_t page_started_ms = 0;
thread_local bool page_overran = false;

int PageProgress(void*) {
  if (proc::EndSignalled()) return 1;
  if (dos::CurrentClock().SteadyMs() - page_started_ms > UserBasePageLimitMs) {
    page_overran = true;
    return 1;
  }
  return 0;
}

// The wait for a board that holds the database: short steps on the door's
// clock, given up after the busy timeout, or at once when a signal asks the
// door to end.
int BusyWait(void*, int count) {
  if (proc::EndSignalled() || count >= UserBaseBusyTimeoutMs / BusyStepMs) return 0;
  dos::CurrentClock().Wait(BusyStepMs, {});
  return proc::EndSignalled() ? 0 : 1;
}

}  // namespace

SqliteDatabase OpenReadOnlyDatabase(std::string_view path, std::string& reason) {
  std::string host;
  if (!HostPathOf(path, host, reason)) return nullptr;
  // SQLite's own open would wait in a FIFO and read a device: the base must
  // be a regular file (SQLite tells of a missing or unreadable one).
  if (dos::NamesIrregularFile(host)) {
    reason = "cannot open " + std::string(path) + ": " + dos::OpenFailureWords(host, EACCES);
    return nullptr;
  }
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(host.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  SqliteDatabase db(raw);
  if (rc != SQLITE_OK) {
    reason = "cannot open " + std::string(path) + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    return nullptr;
  }
  sqlite3_busy_handler(db.get(), BusyWait, nullptr);
  sqlite3_progress_handler(db.get(), PageCheckSteps, PageProgress, nullptr);
  StartPage();
  return db;
}

void StartPage() {
  page_started_ms = dos::CurrentClock().SteadyMs();
  page_overran = false;
}

std::string PageFault(sqlite3* db, int rc) {
  if (proc::EndSignalled()) proc::EndIfSignalled();
  if (rc == SQLITE_INTERRUPT && page_overran) {
    return "a page of its users took more than " + std::to_string(UserBasePageLimitMs / 1000) + " seconds";
  }
  return sqlite3_errmsg(db);
}

bool SqliteUserQuery::Start(std::string& reason) { return ReadBatch(reason); }

bool SqliteUserQuery::ReadBatch(std::string& reason) {
  rows_.clear();
  next_ = 0;
  sqlite3_stmt* raw = nullptr;
  StartPage();
  if (const int prepared = sqlite3_prepare_v2(db_.get(), sql_.c_str(), -1, &raw, nullptr); prepared != SQLITE_OK) {
    reason = PageFault(db_.get(), prepared);
    at_end_ = true;
    return false;
  }
  SqliteStatement statement(raw);
  sqlite3_bind_int64(raw, 1, last_number_);
  sqlite3_bind_int(raw, 2, UserBaseBatchSize);
  int rc;
  std::size_t stepped = 0;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    ++stepped;
    // A number that is no whole number (a text, a real) is no user, and
    // cannot carry the paging on.
    if (sqlite3_column_type(raw, 0) != SQLITE_INTEGER) continue;
    const std::int64_t number = sqlite3_column_int64(raw, 0);
    // A number given to two users (an id that is no key) is one user, the
    // first the batch gives, in this batch as across two.
    if (number <= (rows_.empty() ? last_number_ : rows_.back().Number)) continue;
    rows_.push_back(Row{number, SqliteColumnText(raw, 1, charset_), SqliteColumnText(raw, 2, charset_),
                        SqliteColumnText(raw, 3, charset_), SqliteColumnText(raw, 4, charset_)});
  }
  if (rc != SQLITE_DONE) {
    reason = PageFault(db_.get(), rc);
    at_end_ = true;
    return false;
  }
  if (stepped < static_cast<std::size_t>(UserBaseBatchSize)) at_end_ = true;
  if (rows_.empty() && !at_end_) {
    // A full batch that does not move past the last user number: the base's
    // user numbers are not whole numbers in order, and the next batch would
    // be this one again.
    reason = last_number_ == INT64_MIN
                 ? std::string("its user numbers are not whole numbers")
                 : "its user numbers after user " + std::to_string(last_number_) + " are not whole numbers";
    at_end_ = true;
    return false;
  }
  if (!rows_.empty()) last_number_ = rows_.back().Number;
  return true;
}

bool SqliteUserQuery::Next(BaseUser& user) {
  const Row* found = nullptr;
  while (found == nullptr) {
    if (next_ >= rows_.size()) {
      if (at_end_) return false;
      if (!ReadBatch(fault_)) return false;
      if (rows_.empty()) return false;
    }
    const Row& row = rows_[next_++];
    // A number no check could show is no user of the door's.
    if (row.Number >= INT32_MIN && row.Number <= INT32_MAX) found = &row;
  }
  const Row& row = *found;
  user.Name = row.Name;
  user.RealName = row.RealName;
  user.Address = std::string_view();
  user.Phone = std::string_view();
  user.Location = row.Location;
  user.Email = row.Email;
  user.UserNumber = static_cast<std::int32_t>(row.Number);
  return true;
}
