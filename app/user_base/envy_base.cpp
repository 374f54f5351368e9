#include "app/user_base/envy_base.h"

#include "app/user_base/sqlite_user_query.h"

namespace {

constexpr const char* BatchSql =
    "SELECT u.id, u.username, "
    "(SELECT d.value FROM details d WHERE d.uid = u.id AND d.attrib = 'fullname' LIMIT 1), "
    "(SELECT d.value FROM details d WHERE d.uid = u.id AND d.attrib = 'location' LIMIT 1), "
    "(SELECT d.value FROM details d WHERE d.uid = u.id AND d.attrib = 'email' LIMIT 1) "
    "FROM users u WHERE u.id > ?1 ORDER BY u.id LIMIT ?2";

}  // namespace

std::unique_ptr<UserBase> OpenEnvyBase(std::string_view path, std::string& reason) {
  SqliteDatabase db = OpenReadOnlyDatabase(path, reason);
  if (!db) return nullptr;
  auto base = std::make_unique<SqliteUserQuery>(std::move(db), BatchSql);
  if (!base->Start(reason)) {
    reason = "cannot read " + std::string(path) + ": " + reason;
    return nullptr;
  }
  return base;
}
