// A mail in Envy's mail base, DATA_DIR/email.sqlite3, the way the board
// delivers one: one row of email(sender, recipient, subject, body, date,
// seen), date in Unix seconds and seen 0, so the board's mail reader lists
// it as unread for the recipient (a login; the board compares it
// case-blind).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/unicode_text.h"

// How long the insert waits for a board that holds the base, and how many
// times the whole wait is made before the mail is given up.
constexpr int EnvyMailBusyTimeoutMs = 2000;
constexpr int EnvyMailAttempts = 3;

struct EnvyMail {
  std::string Sender;
  std::string Recipient;
  std::string Subject;
  std::string Body;
  std::int64_t Date = 0;
  // The charset the texts are given in: the board's (Session.BoardCharset).
  dos::TextCharset Charset = dos::TextCharset::Cp437;
};

// The mail base below the board's data directory (a Linux path).
std::string EnvyMailBase(std::string_view data_dir);

// Whom the mail is for: the login the setting gives, else the sysop the
// drop file names (DOOR.SYS line 35, Envy's `sysop name`), else "sysop".
std::string EnvyMailRecipient(std::string_view login, std::string_view drop_file_sysop);

// The subject, one form for every run: "New user LOGIN (REAL NAME, #N):
// OUTCOME"; what is not known is left out, and so is a real name equal to
// the login (with no login, the real name takes its place).
std::string EnvyMailSubject(std::string_view login, std::string_view real_name, std::string_view number,
                            std::string_view outcome);

// Inserts the mail; the texts are stored as UTF-8, as the board stores what
// its users type (given in code page 437 they are converted, given in UTF-8,
// the board's names as it keeps them, they are stored as they are), and the
// body's lines end
// in CR alone, as the board's own mails do (its reader splits a body on
// CR, so an LF after it would show as an empty line). The base must exist:
// it is never created. Empty on success, else why not.
std::string SendEnvyMail(const std::string& base, const EnvyMail& mail, int busy_timeout_ms = EnvyMailBusyTimeoutMs);
