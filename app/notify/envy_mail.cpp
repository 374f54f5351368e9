#include "app/notify/envy_mail.h"

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/user_base/sqlite_handles.h"
#include "platform/dos/cp437.h"

namespace {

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

// Every line end (CR LF, CR or LF) as a CR alone.
std::string CrLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      out += '\r';
    } else {
      out += text[i];
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  return out;
}

// The wait for the base while another program writes it: short steps, so
// that among many doors waiting at once each takes its turn soon after the
// base is free (SQLite's own wait sleeps up to a tenth of a second at a
// time, and under a storm of doors some waited past their time), up to the
// busy timeout in all.
struct BusyWait {
  std::chrono::steady_clock::time_point Start;
  int TimeoutMs;
};

int WaitForTheBase(void* context, int count) {
  const auto* wait = static_cast<const BusyWait*>(context);
  if (count == 0) return 1;
  const auto waited = std::chrono::steady_clock::now() - wait->Start;
  if (waited >= std::chrono::milliseconds(wait->TimeoutMs)) return 0;
  const int step_ms = count < 5 ? count : 5;
  std::this_thread::sleep_for(std::chrono::milliseconds(step_ms));
  return 1;
}

}  // namespace

std::string EnvyMailRecipient(std::string_view login, std::string_view drop_file_sysop) {
  if (!login.empty()) return std::string(login);
  if (!drop_file_sysop.empty()) return std::string(drop_file_sysop);
  return "sysop";
}

std::string EnvyMailSubject(std::string_view login, std::string_view real_name, std::string_view number,
                            std::string_view outcome) {
  const std::string_view name = login.empty() ? real_name : login;
  std::string details;
  if (!login.empty() && !real_name.empty() && real_name != login) details = real_name;
  if (!number.empty()) details += (details.empty() ? "#" : ", #") + std::string(number);
  std::string subject = "New user";
  if (!name.empty()) subject += " " + std::string(name);
  if (!details.empty()) subject += " (" + details + ")";
  return subject + ": " + std::string(outcome);
}

std::string EnvyMailBase(std::string_view data_dir) {
  std::string base(data_dir);
  // "data" and "data/" both give "data/email.sqlite3".
  if (!base.empty() && base.back() != '/') base += '/';
  return base + "email.sqlite3";
}

std::string SendEnvyMail(const std::string& base, const EnvyMail& mail, int busy_timeout_ms) {
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(base.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
  SqliteDatabase db(raw);
  if (opened != SQLITE_OK) return base + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(opened));
  BusyWait wait{std::chrono::steady_clock::now(), busy_timeout_ms};
  sqlite3_busy_handler(db.get(), WaitForTheBase, &wait);
  const std::string texts[] = {MailText(mail.Sender, mail.Charset), MailText(mail.Recipient, mail.Charset),
                               MailText(mail.Subject, mail.Charset), MailText(CrLineEnds(mail.Body), mail.Charset)};
  // A base still busy after the whole wait is tried again, a few times: the
  // mail is lost only to a board that holds its base for all of them.
  for (int attempt = 1;; ++attempt) {
    wait.Start = std::chrono::steady_clock::now();
    sqlite3_stmt* prepared = nullptr;
    int rc = sqlite3_prepare_v2(
        db.get(), "INSERT INTO email (sender, recipient, subject, body, date, seen) VALUES(?, ?, ?, ?, ?, 0)", -1,
        &prepared, nullptr);
    SqliteStatement insert(prepared);
    if (rc == SQLITE_OK) {
      for (int i = 0; i < 4; ++i) {
        sqlite3_bind_text(prepared, i + 1, texts[i].data(), static_cast<int>(texts[i].size()), SQLITE_STATIC);
      }
      sqlite3_bind_int64(prepared, 5, mail.Date);
      rc = sqlite3_step(prepared);
      if (rc == SQLITE_DONE) return std::string();
    }
    const int primary = rc & 0xFF;
    if ((primary != SQLITE_BUSY && primary != SQLITE_LOCKED) || attempt >= EnvyMailAttempts) {
      return base + ": " + sqlite3_errmsg(db.get());
    }
  }
}
