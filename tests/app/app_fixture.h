// The setting every test of the application starts from: a fresh working
// directory, a clock standing at 14 March 1992, 14:02:11, the session's
// defaults in local mode, and the local screen's bytes caught in a pipe.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "app/check_run.h"
#include "app/checks/duplicate_check.h"
#include "app/checks/illegal_characters.h"
#include "app/checks/new_user.h"
#include "app/checks/sysop_lines.h"
#include "app/user_base/user_record.h"
#include "app/user_base_choice.h"
#include "kit/session/session_state.h"
#include "platform/console/console.h"
#include "platform/keyboard/keyboard.h"
#include "platform/process/termination.h"
#include "platform/testing.h"
#include "platform/wiring/wiring.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fresh_session.h"
#include "tests/support/local_screen.h"
#include "tests/support/process_end.h"
#include "tests/support/temp_dir.h"

// The name test's heading, as the caller and the local screen see it.
constexpr const char* NameTestHeading = "Checking for Illegal ASCII charactors in your name.\r\n";

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshSession();
    wiring::Connect();  // as at start-up
    clock_.Install();
    screen_.emplace();
    Session.LocalMode = true;
    Check = CheckRunState{};
    NewUser = NewUserData{};
  }

  void TearDown() override {
    screen_.reset();
    FreshPlatform();
  }

  // What has reached the local screen since the last call.
  std::string Screen() { return screen_->Take(); }

  TempDir dir_;
  FakeClock clock_{1992, 3, 14, 14, 2, 11};

 private:
  std::optional<LocalScreen> screen_;
};

// A board for the user-list checks: the user list in the working directory,
// an empty message file for the sysop.
class UserCheckTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Check.UserListDir = ".\\";
    Check.MessageFileName = "user.msg";
    TempDir::Write("user.msg", "");
    Session.SysopName = "John Sysop";
  }
};

// One record of the user list.
inline std::string UserRecord(std::string_view name, std::string_view real_name, std::string_view address,
                              std::string_view phone, std::int16_t number) {
  std::string record(UserRecordSize, '\0');
  auto* bytes = reinterpret_cast<unsigned char*>(record.data());
  user_record::PutFieldText(bytes, user_record::Name, name);
  user_record::PutFieldText(bytes, user_record::RealName, real_name);
  user_record::PutFieldText(bytes, user_record::Address, address);
  user_record::PutFieldText(bytes, user_record::Phone, phone);
  user_record::PutFieldNumber(bytes, number);
  return record;
}
