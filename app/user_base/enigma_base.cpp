/*
 * Opens the board's database read-only and hands it, with one query, to the shared SQLite reader,
 * which serves as the user base.
 */
#include "app/user_base/enigma_base.h"

#include "app/user_base/sqlite_user_query.h"

namespace {

// Subqueries keep a user who lacks a property, with NULL in its place, and LIMIT 1 holds each user
// to one row. Ordering by id lets a page begin after the last id of the page before.
constexpr const char* BatchSql =
    "SELECT u.id, u.user_name, "
    "(SELECT p.prop_value FROM user_property p WHERE p.user_id = u.id AND p.prop_name = 'real_name' LIMIT 1), "
    "(SELECT p.prop_value FROM user_property p WHERE p.user_id = u.id AND p.prop_name = 'location' LIMIT 1), "
    "(SELECT p.prop_value FROM user_property p WHERE p.user_id = u.id AND p.prop_name = 'email_address' LIMIT 1) "
    "FROM user u WHERE u.id > ?1 ORDER BY u.id LIMIT ?2";

}  // namespace

std::unique_ptr<UserBase> OpenEnigmaBase(std::string_view path, dos::TextCharset charset, std::string& reason) {
  SqliteDatabase db = OpenReadOnlyDatabase(path, reason);
  if (!db) return nullptr;
  auto base = std::make_unique<SqliteUserQuery>(std::move(db), BatchSql, charset);
  // The reader already owns the database here, so returning null releases both.
  if (!base->Start(reason)) {
    reason = "cannot read " + std::string(path) + ": " + reason;
    return nullptr;
  }
  return base;
}
