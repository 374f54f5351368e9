// Envy's and ENiGMA's SQLite user bases on any rows and any of the layouts
// a board, an older version or a sysop's hand may leave: the board's own
// tables, tables without types (any value in any column), a text column
// named rowid, the users as a view, a table without a rowid, a table
// missing. The database is built from the input, then read in one pass:
// the user numbers go up, no more users come than rows were stored, and the
// pass ends.
//
// The first byte chooses: bit 0 ENiGMA instead of Envy, bits 1 to 3 the
// layout. The rest is rows: split at 00h bytes, each row's fields at 01h.
// A row of two fields is a user (number, login), of three an attribute
// (user number, name, value); a field that is a whole number is stored as
// one, any other as text, and a field starting with 02h as a blob.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/user_base/user_base.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct Layout {
  std::vector<const char*> Create;
  const char* InsertUser;
  const char* InsertAttribute;
};

const Layout EnvyLayouts[8] = {
    {{"CREATE TABLE users(id INTEGER PRIMARY KEY, username TEXT COLLATE NOCASE UNIQUE, password TEXT, salt TEXT)",
      "CREATE TABLE details(uid INTEGER, attrib TEXT COLLATE NOCASE, value TEXT COLLATE NOCASE)"},
     "INSERT OR IGNORE INTO users(id, username) VALUES(?1, ?2)",
     "INSERT INTO details(uid, attrib, value) VALUES(?1, ?2, ?3)"},
    {{"CREATE TABLE users(id, username, password, salt)", "CREATE TABLE details(uid, attrib, value)"},
     "INSERT INTO users(id, username) VALUES(?1, ?2)",
     "INSERT INTO details(uid, attrib, value) VALUES(?1, ?2, ?3)"},
    {{"CREATE TABLE users(id INTEGER PRIMARY KEY, username TEXT, password TEXT, salt TEXT)",
      "CREATE TABLE details(rowid TEXT, uid INTEGER, attrib TEXT, value TEXT)"},
     "INSERT OR IGNORE INTO users(id, username) VALUES(?1, ?2)",
     "INSERT INTO details(rowid, uid, attrib, value) VALUES('1', ?1, ?2, ?3)"},
    {{"CREATE TABLE stored(id, username, password, salt)", "CREATE VIEW users AS SELECT * FROM stored",
      "CREATE TABLE details(uid, attrib, value)"},
     "INSERT INTO stored(id, username) VALUES(?1, ?2)",
     "INSERT INTO details(uid, attrib, value) VALUES(?1, ?2, ?3)"},
    {{"CREATE TABLE users(id INTEGER PRIMARY KEY, username TEXT, password TEXT, salt TEXT)",
      "CREATE TABLE details(uid, attrib, value, PRIMARY KEY(uid, attrib, value)) WITHOUT ROWID"},
     "INSERT OR IGNORE INTO users(id, username) VALUES(?1, ?2)",
     "INSERT OR IGNORE INTO details(uid, attrib, value) VALUES(?1, ?2, ?3)"},
    {{"CREATE TABLE users(id REAL, username BLOB, password, salt)", "CREATE TABLE details(uid TEXT, attrib, value)"},
     "INSERT INTO users(id, username) VALUES(?1, ?2)",
     "INSERT INTO details(uid, attrib, value) VALUES(?1, ?2, ?3)"},
    {{"CREATE TABLE users(id INTEGER PRIMARY KEY, username TEXT, password TEXT, salt TEXT)"},
     "INSERT OR IGNORE INTO users(id, username) VALUES(?1, ?2)",
     nullptr},
    {{"CREATE TABLE users(id, username, password, salt)", "CREATE TABLE stored(uid, attrib, value)",
      "CREATE VIEW details AS SELECT rowid AS rowid, * FROM stored ORDER BY rowid DESC"},
     "INSERT INTO users(id, username) VALUES(?1, ?2)",
     "INSERT INTO stored(uid, attrib, value) VALUES(?1, ?2, ?3)"},
};

const Layout EnigmaLayouts[8] = {
    {{"CREATE TABLE user (id INTEGER PRIMARY KEY, user_name VARCHAR NOT NULL, UNIQUE(user_name))",
      "CREATE TABLE user_property (user_id INTEGER NOT NULL, prop_name VARCHAR NOT NULL, prop_value VARCHAR, "
      "UNIQUE(user_id, prop_name))"},
     "INSERT OR IGNORE INTO user(id, user_name) VALUES(?1, ?2)",
     "INSERT OR IGNORE INTO user_property(user_id, prop_name, prop_value) VALUES(?1, ?2, ?3)"},
    {{"CREATE TABLE user(id, user_name)", "CREATE TABLE user_property(user_id, prop_name, prop_value)"},
     "INSERT INTO user(id, user_name) VALUES(?1, ?2)",
     "INSERT INTO user_property(user_id, prop_name, prop_value) VALUES(?1, ?2, ?3)"},
    {{"CREATE TABLE stored(id, user_name)", "CREATE VIEW user AS SELECT * FROM stored ORDER BY id DESC",
      "CREATE TABLE user_property(user_id, prop_name, prop_value)"},
     "INSERT INTO stored(id, user_name) VALUES(?1, ?2)",
     "INSERT INTO user_property(user_id, prop_name, prop_value) VALUES(?1, ?2, ?3)"},
    {{"CREATE TABLE user(id, user_name, PRIMARY KEY(id)) WITHOUT ROWID",
      "CREATE TABLE user_property(user_id, prop_name, prop_value)"},
     "INSERT OR IGNORE INTO user(id, user_name) VALUES(?1, ?2)",
     "INSERT INTO user_property(user_id, prop_name, prop_value) VALUES(?1, ?2, ?3)"},
    {{"CREATE TABLE user(id REAL, user_name BLOB)", "CREATE TABLE user_property(user_id TEXT, prop_name, prop_value)"},
     "INSERT INTO user(id, user_name) VALUES(?1, ?2)",
     "INSERT INTO user_property(user_id, prop_name, prop_value) VALUES(?1, ?2, ?3)"},
    {{"CREATE TABLE user(id INTEGER PRIMARY KEY, user_name VARCHAR)"},
     "INSERT OR IGNORE INTO user(id, user_name) VALUES(?1, ?2)",
     nullptr},
    {{"CREATE TABLE user(rowid TEXT, id, user_name)", "CREATE TABLE user_property(user_id, prop_name, prop_value)"},
     "INSERT INTO user(rowid, id, user_name) VALUES('x', ?1, ?2)",
     "INSERT INTO user_property(user_id, prop_name, prop_value) VALUES(?1, ?2, ?3)"},
    {{"CREATE TABLE user(id, user_name)",
      "CREATE TABLE user_property(user_id, prop_name COLLATE NOCASE, prop_value COLLATE NOCASE)"},
     "INSERT INTO user(id, user_name) VALUES(?1, ?2)",
     "INSERT INTO user_property(user_id, prop_name, prop_value) VALUES(?1, ?2, ?3)"},
};

void Bind(sqlite3_stmt* statement, int place, const std::string& field) {
  if (!field.empty() && field[0] == '\x02') {
    sqlite3_bind_blob(statement, place, field.data() + 1, static_cast<int>(field.size() - 1), SQLITE_TRANSIENT);
    return;
  }
  bool whole = !field.empty() && field.size() <= 18;
  for (std::size_t i = 0; whole && i < field.size(); ++i) {
    whole = (field[i] >= '0' && field[i] <= '9') || (i == 0 && field[i] == '-' && field.size() > 1);
  }
  if (whole) {
    sqlite3_bind_int64(statement, place, std::stoll(field));
  } else {
    sqlite3_bind_text(statement, place, field.data(), static_cast<int>(field.size()), SQLITE_TRANSIENT);
  }
}

void Run(sqlite3* db, const char* sql, const std::vector<std::string>& fields) {
  if (sql == nullptr) return;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return;
  for (std::size_t i = 0; i < fields.size(); ++i) Bind(statement, static_cast<int>(i + 1), fields[i]);
  sqlite3_step(statement);
  sqlite3_finalize(statement);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz::Fresh();
  const bool enigma = (data[0] & 1) != 0;
  const Layout& layout = (enigma ? EnigmaLayouts : EnvyLayouts)[(data[0] >> 1) & 7];
  const std::string name = enigma ? "user.sqlite3" : "users.sqlite3";
  std::remove(name.c_str());

  sqlite3* db = nullptr;
  if (sqlite3_open(name.c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return 0;
  }
  for (const char* create : layout.Create) sqlite3_exec(db, create, nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  std::size_t rows = 0;
  std::vector<std::string> fields(1);
  for (std::size_t i = 1; i <= size; ++i) {
    if (i == size || data[i] == 0) {
      if (fields.size() == 2) Run(db, layout.InsertUser, fields);
      if (fields.size() == 3) Run(db, layout.InsertAttribute, fields);
      ++rows;
      fields.assign(1, std::string());
    } else if (data[i] == 1) {
      fields.emplace_back();
    } else {
      fields.back() += static_cast<char>(data[i]);
    }
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);

  std::string reason;
  std::unique_ptr<UserBase> base = OpenUserBase({enigma ? UserBaseFormat::Enigma : UserBaseFormat::Envy, name}, reason);
  if (base == nullptr) {
    fuzz::Require(!reason.empty());
    return 0;
  }
  BaseUser user;
  std::int64_t last = INT64_MIN;
  std::size_t users = 0;
  while (base->Next(user)) {
    fuzz::Require(user.UserNumber > last);
    last = user.UserNumber;
    fuzz::Require(++users <= rows);
  }
  return 0;
}
