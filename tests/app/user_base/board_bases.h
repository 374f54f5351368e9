// Fixtures of the boards' own user bases, built from their layouts: a
// Synchronet user.tab or user.dat, an Envy and an ENiGMA database.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace fixture {

// One Synchronet user as the fixtures write it.
struct SynchronetUser {
  std::string Alias;
  std::string RealName;
  std::string Address;
  std::string Phone;
  std::string Misc = "0";  // hexadecimal; "1" is a deleted user
  std::string Ip = "127.0.0.1";
  std::string Email;
};

// A user.tab line of 1000 bytes for user `number`: fields 0 to 16 in their
// places, the others empty, padded with tabs, then LF.
inline std::string UserTabLine(std::uint32_t number, const SynchronetUser& user) {
  std::vector<std::string> fields(40);
  fields[0] = std::to_string(number);
  fields[1] = user.Alias;
  fields[2] = user.RealName;
  fields[3] = user.Alias.substr(0, 8);  // handle
  fields[5] = user.Ip;
  fields[6] = "localhost";
  fields[7] = user.Email;
  fields[8] = user.Address;
  fields[9] = "Springfield";
  fields[10] = "12345";
  fields[11] = user.Phone;
  fields[12] = "19700101";
  fields[13] = "M";
  fields[15] = "Telnet";
  fields[16] = user.Misc;
  fields[17] = "7f";  // more fields follow misc on a real line
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? "\t" : "") + fields[i];
  if (line.size() > 999) throw std::logic_error("user.tab fields beyond 999 bytes");
  line.resize(999, '\t');
  return line + "\n";
}

inline std::string UserTab(const std::vector<SynchronetUser>& users) {
  std::string file;
  for (std::size_t i = 0; i < users.size(); ++i) file += UserTabLine(static_cast<std::uint32_t>(i + 1), users[i]);
  return file;
}

// A user.dat record of 834 bytes: every byte ETX but the fields, the CR LF
// pairs and the misc flags.
inline std::string UserDatRecord(const SynchronetUser& user) {
  std::string record(834, '\x03');
  auto put = [&record](std::size_t offset, const std::string& text) { record.replace(offset, text.size(), text); };
  put(0, user.Alias);
  put(25, user.RealName);
  put(184, user.Email);
  put(246, user.Address);
  put(276, "Springfield");
  put(306, "12345");
  put(326, user.Phone);
  if (!user.Misc.empty()) put(538, std::string(8 - user.Misc.size(), '0') + user.Misc);
  put(244, "\r\n");
  put(832, "\r\n");
  return record;
}

// One WWIV user as the fixtures write it; an empty Name leaves the slot
// empty.
struct WwivUser {
  std::string Name;  // the alias, in capitals as the board keeps it
  std::string RealName;
  std::string Phone;
  std::string Street;
  std::string Email;
  std::string Ip;  // 16 bytes of IPv6, or empty for none
  bool Deleted = false;
};

// An IPv4 address a.b.c.d as WWIV keeps it, mapped into IPv6.
inline std::string WwivIpv4(unsigned char a, unsigned char b, unsigned char c, unsigned char d) {
  std::string ip(10, '\0');
  ip += "\xFF\xFF";
  for (unsigned char byte : {a, b, c, d}) ip += static_cast<char>(byte);
  return ip;
}

// A record of 1024 bytes: zeros but the fields, the city, the security
// level and the `inact` byte.
inline std::string WwivRecord(const WwivUser& user) {
  std::string record(1024, '\0');
  if (user.Name.empty()) return record;
  auto put = [&record](std::size_t offset, std::size_t room, const std::string& text) {
    if (text.size() >= room) throw std::logic_error("WWIV field beyond its room: " + text);
    record.replace(offset, text.size(), text);
  };
  put(0, 31, user.Name);
  put(31, 21, user.RealName);
  put(59, 13, user.Phone);
  put(85, 31, user.Street);
  put(116, 31, "Los Angeles");
  put(497, 65, user.Email);
  record[576] = user.Deleted ? '\x01' : '\0';
  record[584] = '\x0A';
  if (!user.Ip.empty()) record.replace(908, 16, user.Ip.substr(0, 16));
  return record;
}

// data/user.lst: record 0 all zeros, then user 1 on.
inline std::string WwivUserLst(const std::vector<WwivUser>& users) {
  std::string file(1024, '\0');
  for (const WwivUser& user : users) file += WwivRecord(user);
  return file;
}

// A database made by the test, closed again when the object goes.
class Database {
 public:
  explicit Database(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot create " + path);
  }
  ~Database() { sqlite3_close(db_); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      std::string what = error ? error : "?";
      sqlite3_free(error);
      throw std::runtime_error(what + " in: " + sql);
    }
  }
  sqlite3* Handle() { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// SQL's form of a text.
inline std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

struct BoardUser {
  int Id;
  std::string Login;
  std::string First;
  std::string Last;
  std::string Location;
  // Envy: login@example.org when empty; ENiGMA: no email_address when empty.
  std::string Email;
};

// Envy's base as the board makes it, with its own CREATE TABLE statements:
// the login in users, the real name (First + " " + Last, none when both are
// empty), location, e-mail and the board's other attributes in details.
constexpr const char* EnvyUsersTable =
    "CREATE TABLE users(id INTEGER PRIMARY KEY, username TEXT COLLATE NOCASE UNIQUE, password TEXT, salt TEXT)";
constexpr const char* EnvyDetailsTable =
    "CREATE TABLE details(uid INTEGER, attrib TEXT COLLATE NOCASE, value TEXT COLLATE NOCASE)";

inline void MakeEnvyBase(const std::string& path, const std::vector<BoardUser>& users) {
  Database db(path);
  db.Exec(EnvyUsersTable);
  db.Exec(EnvyDetailsTable);
  db.Exec("BEGIN");
  for (const BoardUser& u : users) {
    const std::string id = std::to_string(u.Id);
    db.Exec("INSERT INTO users (id, username, password, salt) VALUES (" + id + ", " + Quoted(u.Login) +
            ", '9303158B', '8D71FDFC')");
    auto detail = [&](const std::string& attrib, const std::string& value) {
      db.Exec("INSERT INTO details (uid, attrib, value) VALUES (" + id + ", " + Quoted(attrib) + ", " + Quoted(value) +
              ")");
    };
    const std::string real = u.First.empty() ? u.Last : u.Last.empty() ? u.First : u.First + " " + u.Last;
    if (!real.empty()) detail("fullname", real);
    detail("location", u.Location);
    detail("email", u.Email.empty() ? u.Login + "@example.org" : u.Email);
    detail("seclevel", "10");
    detail("total-calls", "1");
  }
  db.Exec("COMMIT");
}

// ENiGMA's user and user_property tables; the real name is First + " " +
// Last (or no property when both are empty).
inline void MakeEnigmaBase(const std::string& path, const std::vector<BoardUser>& users) {
  Database db(path);
  db.Exec("PRAGMA journal_mode = WAL");
  db.Exec("CREATE TABLE user (id INTEGER PRIMARY KEY, user_name VARCHAR NOT NULL, UNIQUE(user_name))");
  db.Exec(
      "CREATE TABLE user_property (user_id INTEGER NOT NULL, prop_name VARCHAR NOT NULL, prop_value VARCHAR, "
      "UNIQUE(user_id, prop_name), FOREIGN KEY(user_id) REFERENCES user(id) ON DELETE CASCADE)");
  db.Exec("BEGIN");
  for (const BoardUser& u : users) {
    const std::string id = std::to_string(u.Id);
    db.Exec("INSERT INTO user (id, user_name) VALUES (" + id + ", " + Quoted(u.Login) + ")");
    db.Exec("INSERT INTO user_property VALUES (" + id + ", 'location', " + Quoted(u.Location) + ")");
    db.Exec("INSERT INTO user_property VALUES (" + id + ", 'affiliation', 'none')");
    const std::string real = u.First.empty() ? u.Last : u.Last.empty() ? u.First : u.First + " " + u.Last;
    if (!real.empty()) db.Exec("INSERT INTO user_property VALUES (" + id + ", 'real_name', " + Quoted(real) + ")");
    if (!u.Email.empty())
      db.Exec("INSERT INTO user_property VALUES (" + id + ", 'email_address', " + Quoted(u.Email) + ")");
  }
  db.Exec("COMMIT");
}

}  // namespace fixture
