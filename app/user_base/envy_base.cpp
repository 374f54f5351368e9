#include "app/user_base/envy_base.h"

#include <unordered_map>

#include "app/user_base/sqlite_user_query.h"
#include "platform/dos/ascii.h"

namespace {

// The users by number, without their details.
constexpr const char* UsersSql = "SELECT id, username, NULL, NULL, NULL FROM users WHERE id > ?1 ORDER BY id LIMIT ?2";

// The details the door reads, by row, a batch at a time. Envy keeps no
// index on details(uid): a lookup per user would read the whole table for
// every user, so the table is read once, in its own order.
constexpr const char* DetailsSql =
    "SELECT rowid, uid, attrib, value FROM details WHERE rowid > ?1 AND attrib IN ('fullname', 'location', 'email') "
    "ORDER BY rowid LIMIT ?2";
constexpr int DetailsBatchSize = UserBaseBatchSize * 4;

struct Details {
  std::string RealName;
  std::string Location;
  std::string Email;
};
using DetailsByUser = std::unordered_map<std::int64_t, Details>;

// Every user's real name, location and e-mail address; of two rows of one
// attribute the later one. False, with `reason` set, when the table cannot
// be read, or when a page does not move past the last row read (a column of
// the table's own named rowid that holds no whole numbers in order), which
// would give the same page again for ever.
bool ReadDetails(sqlite3* db, dos::TextCharset charset, DetailsByUser& details, std::string& reason) {
  std::int64_t last_row = INT64_MIN;
  for (;;) {
    sqlite3_stmt* raw = nullptr;
    StartPage();
    if (const int prepared = sqlite3_prepare_v2(db, DetailsSql, -1, &raw, nullptr); prepared != SQLITE_OK) {
      reason = PageFault(db, prepared);
      return false;
    }
    SqliteStatement statement(raw);
    sqlite3_bind_int64(raw, 1, last_row);
    sqlite3_bind_int(raw, 2, DetailsBatchSize);
    const std::int64_t page_start = last_row;
    int rows = 0, rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
      ++rows;
      if (sqlite3_column_type(raw, 0) != SQLITE_INTEGER || sqlite3_column_int64(raw, 0) <= last_row) continue;
      last_row = sqlite3_column_int64(raw, 0);
      Details& user = details[sqlite3_column_int64(raw, 1)];
      const std::string attrib = SqliteColumnText(raw, 2, dos::TextCharset::Cp437);
      std::string* field = dos::SameIgnoringCase(attrib, "fullname")   ? &user.RealName
                           : dos::SameIgnoringCase(attrib, "location") ? &user.Location
                                                                       : &user.Email;
      *field = SqliteColumnText(raw, 3, charset);
    }
    if (rc != SQLITE_DONE) {
      reason = PageFault(db, rc);
      return false;
    }
    if (rows < DetailsBatchSize) return true;
    if (last_row == page_start) {
      reason = "its details' row numbers are not whole numbers in order";
      return false;
    }
  }
}

class EnvyBase final : public UserBase {
 public:
  EnvyBase(std::unique_ptr<SqliteUserQuery> users, DetailsByUser details)
      : users_(std::move(users)), details_(std::move(details)) {}

  bool Next(BaseUser& user) override {
    const bool more = users_->Next(user);
    fault_ = users_->Fault();
    if (!more) return false;
    const auto found = details_.find(user.UserNumber);
    const Details& details = found != details_.end() ? found->second : none_;
    user.RealName = details.RealName;
    user.Location = details.Location;
    user.Email = details.Email;
    return true;
  }

 private:
  std::unique_ptr<SqliteUserQuery> users_;
  DetailsByUser details_;
  const Details none_;
};

}  // namespace

std::unique_ptr<UserBase> OpenEnvyBase(std::string_view path, dos::TextCharset charset, std::string& reason) {
  SqliteDatabase db = OpenReadOnlyDatabase(path, reason);
  if (!db) return nullptr;
  DetailsByUser details;
  if (!ReadDetails(db.get(), charset, details, reason)) {
    reason = "cannot read " + std::string(path) + ": " + reason;
    return nullptr;
  }
  auto users = std::make_unique<SqliteUserQuery>(std::move(db), UsersSql, charset);
  if (!users->Start(reason)) {
    reason = "cannot read " + std::string(path) + ": " + reason;
    return nullptr;
  }
  return std::make_unique<EnvyBase>(std::move(users), std::move(details));
}
