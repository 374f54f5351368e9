#include "app/notify/envy_mail.h"

#include <sqlite3.h>

#include <memory>

#include "platform/dos/cp437.h"

namespace {

struct Closer {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct Finalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// Code page 437 as UTF-8, line by line: CR and LF keep their meaning (the
// code page's glyphs for them are not wanted in a mail). UTF-8 as it is.
std::string MailText(std::string_view text, dos::TextCharset charset) {
  if (charset == dos::TextCharset::Utf8) return std::string(text);
  std::string out;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    out += cp437::ToUtf8(text.substr(0, end));
    if (end == std::string_view::npos) break;
    out += text[end];
    text.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace

std::string EnvyMailBase(std::string_view data_dir) {
  std::string base(data_dir);
  if (!base.empty() && base.back() != '/') base += '/';
  return base + "email.sqlite3";
}

std::string SendEnvyMail(const std::string& base, const EnvyMail& mail, int busy_timeout_ms) {
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(base.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  std::unique_ptr<sqlite3, Closer> db(raw);
  if (opened != SQLITE_OK) return base + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(opened));
  sqlite3_busy_timeout(db.get(), busy_timeout_ms);
  sqlite3_stmt* prepared = nullptr;
  if (sqlite3_prepare_v2(db.get(),
                         "INSERT INTO email (sender, recipient, subject, body, date, seen) VALUES(?, ?, ?, ?, ?, 0)",
                         -1, &prepared, nullptr) != SQLITE_OK) {
    return base + ": " + sqlite3_errmsg(db.get());
  }
  std::unique_ptr<sqlite3_stmt, Finalizer> insert(prepared);
  const std::string texts[] = {MailText(mail.Sender, mail.Charset), MailText(mail.Recipient, mail.Charset),
                               MailText(mail.Subject, mail.Charset), MailText(mail.Body, mail.Charset)};
  for (int i = 0; i < 4; ++i) {
    sqlite3_bind_text(prepared, i + 1, texts[i].data(), static_cast<int>(texts[i].size()), SQLITE_STATIC);
  }
  sqlite3_bind_int64(prepared, 5, mail.Date);
  if (sqlite3_step(prepared) != SQLITE_DONE) return base + ": " + sqlite3_errmsg(db.get());
  return std::string();
}
