#include "app/user_base/envy_base.h"

#include <initializer_list>
#include <vector>

#include "app/user_base/sqlite_user_query.h"
#include "platform/dos/ascii.h"

namespace {

constexpr const char* UsersTable = "users";

// The table's column names, as the database spells them.
bool TableColumns(sqlite3* db, std::vector<std::string>& columns, std::string& reason) {
  sqlite3_stmt* raw = nullptr;
  const std::string sql = std::string("PRAGMA table_info(\"") + UsersTable + "\")";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
    reason = sqlite3_errmsg(db);
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    const unsigned char* name = sqlite3_column_text(raw, 1);
    if (name) columns.emplace_back(reinterpret_cast<const char*>(name));
  }
  sqlite3_finalize(raw);
  if (rc != SQLITE_DONE) {
    reason = sqlite3_errmsg(db);
    return false;
  }
  if (columns.empty()) {
    reason = std::string("no table \"") + UsersTable + "\"";
    return false;
  }
  return true;
}

// The first of `candidates` the table has, quoted for SQL; empty if none.
std::string Column(const std::vector<std::string>& columns, std::initializer_list<std::string_view> candidates) {
  for (std::string_view candidate : candidates)
    for (const std::string& column : columns)
      if (dos::SameIgnoringCase(column, candidate)) return "\"" + column + "\"";
  return std::string();
}

}  // namespace

std::unique_ptr<UserBase> OpenEnvyBase(std::string_view path, std::string& reason) {
  SqliteDatabase db = OpenReadOnlyDatabase(path, reason);
  if (!db) return nullptr;
  std::vector<std::string> columns;
  if (!TableColumns(db.get(), columns, reason)) {
    reason = "cannot read " + std::string(path) + ": " + reason;
    return nullptr;
  }
  std::string number = Column(columns, {"id", "user_id", "number"});
  if (number.empty()) number = "rowid";
  const std::string login = Column(columns, {"login", "username", "user_name", "handle", "alias", "name"});
  if (login.empty()) {
    reason = "cannot read " + std::string(path) + ": the users table has no login column";
    return nullptr;
  }
  const std::string first = Column(columns, {"first_name", "firstname", "first"});
  const std::string last = Column(columns, {"last_name", "lastname", "last"});
  const std::string whole = Column(columns, {"real_name", "realname", "full_name", "fullname"});
  std::string real_name = "''";
  if (!first.empty() || !last.empty()) {
    real_name = "trim(coalesce(" + (first.empty() ? "''" : first) + ",'') || ' ' || coalesce(" +
                (last.empty() ? "''" : last) + ",''))";
  } else if (!whole.empty()) {
    real_name = whole;
  }

  std::string sql = "SELECT " + number + ", " + login + ", " + real_name + " FROM \"" + UsersTable + "\" WHERE " +
                    number + " > ?1 ORDER BY " + number + " LIMIT ?2";
  auto base = std::make_unique<SqliteUserQuery>(std::move(db), std::move(sql));
  if (!base->Start(reason)) {
    reason = "cannot read " + std::string(path) + ": " + reason;
    return nullptr;
  }
  return base;
}
