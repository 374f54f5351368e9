// The EXITINFO conversions stopped at every step: a child process runs one
// conversion with a limit on the size of the files it may write, so that
// the first write past the limit kills it (SIGXFSZ) or, with the signal
// ignored, fails like a full disk. With the debug log on, its lines are
// writes between the steps too, so the limits stop the conversion before
// and after each of them. Whatever the point, the board finds a complete
// EXITINFO.BBS afterwards: the old one or the new one.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "kit/session/exit_info.h"
#include "kit/session/exit_info_layouts.h"
#include "kit/session/session_state.h"
#include "platform/console/console.h"
#include "platform/process/termination.h"
#include "platform/testing.h"
#include "tests/support/exit_info_fixtures.h"
#include "tests/support/fresh_session.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Scenario {
  const char* name;
  std::function<void()> prepare;  // the files before the step
  std::function<void()> step;
  std::string old_file;  // EXITINFO.BBS before the step
  std::string new_file;  // and after it
};

// Runs the step in a child whose writes may not grow a file beyond `limit`
// bytes. True when the child was stopped by the limit.
bool RunLimited(const Scenario& scenario, rlim_t limit, bool kill) {
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, kill ? SIG_DFL : SIG_IGN);
    const rlimit rl{limit, limit};
    setrlimit(RLIMIT_FSIZE, &rl);
    int code = 0;
    try {
      scenario.step();
    } catch (const proc::ProcessEnd& end) {
      code = end.code == 0 ? 0 : 1;
    }
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

std::string Files() {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename().string());
  std::string list;
  for (const auto& name : names) list += name + " ";
  return list;
}

class ExitInfoKill : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshSession();
    Session.UseExitInfo = true;
    Session.DebugLogOn = true;
  }

  // Limits growing in steps shorter than the shortest debug-log line, so
  // that every step of the conversion is stopped before and after, up to
  // the first limit that lets it through; in both forms of stopping.
  static void Sweep(const Scenario& scenario) {
    SCOPED_TRACE(scenario.name);
    std::set<std::string> states;
    int stopped = 0;
    for (const bool kill : {true, false}) {
      bool through = false;
      for (rlim_t limit = 0; !through && limit <= ra1xx::Size + LimitStep; limit += LimitStep) {
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        scenario.prepare();
        through = !RunLimited(scenario, limit, kill);
        if (!through) ++stopped;
        const std::string now = TempDir::Read("exitinfo.bbs");
        ASSERT_TRUE(now == scenario.old_file || now == scenario.new_file)
            << "limit " << limit << (kill ? " killed" : " failed") << ": " << now.size() << " bytes; files " << Files();
        states.insert(std::to_string(now == scenario.new_file) + Files());
      }
      EXPECT_TRUE(through);
    }
    // The limits stopped the step at several different points.
    EXPECT_GE(stopped, 10);
    EXPECT_GE(states.size(), 3u);
    EXPECT_EQ(TempDir::Read("exitinfo.bbs"), scenario.new_file);
  }

  // The shortest debug-log line, "MM-DD-YY  HH:MM:SS   Done!" and CR LF,
  // is 28 bytes.
  static constexpr rlim_t LimitStep = 20;

  TempDir dir_;
};

// What a step leaves when nothing stops it.
std::string Outcome(const std::function<void()>& prepare, const std::function<void()>& step) {
  prepare();
  step();
  std::string result = TempDir::Read("exitinfo.bbs");
  for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
  return result;
}

TEST_F(ExitInfoKill, ConversionsAtTheStart) {
  std::string ra004 = PatternedRecord(Ra004Size);
  SetUserTexts(ra004);
  std::string qbbs = PatternedRecord(QbbsSize);
  SetUserTexts(qbbs);
  const auto convert_ra004 = [] { ConvertRa004ExitInfo("exitinfo.bbs"); };
  const auto convert_qbbs = [] { ConvertQbbsExitInfo("exitinfo.bbs"); };
  const auto prepare_ra004 = [&] { TempDir::Write("exitinfo.bbs", ra004); };
  const auto prepare_qbbs = [&] {
    TempDir::Write("exitinfo.bbs", qbbs);
    TempDir::Write("EXITINFO.QCK", "stale");
  };
  Sweep({"RA 0.04", prepare_ra004, convert_ra004, ra004, Outcome(prepare_ra004, convert_ra004)});
  Sweep({"QuickBBS", prepare_qbbs, convert_qbbs, qbbs, Outcome(prepare_qbbs, convert_qbbs)});
}

TEST_F(ExitInfoKill, ConversionsAtTheShutdown) {
  std::string ra004 = PatternedRecord(Ra004Size);
  SetUserTexts(ra004);
  std::string qbbs = PatternedRecord(QbbsSize);
  SetUserTexts(qbbs);
  // The converted files, as the start leaves them.
  std::string ra_from_ra004, ra_from_qbbs;
  TempDir::Write("exitinfo.bbs", ra004);
  ConvertRa004ExitInfo("exitinfo.bbs");
  ra_from_ra004 = TempDir::Read("exitinfo.bbs");
  fs::remove("exitinfo.RA0");
  TempDir::Write("exitinfo.bbs", qbbs);
  ConvertQbbsExitInfo("exitinfo.bbs");
  ra_from_qbbs = TempDir::Read("exitinfo.bbs");
  fs::remove("exitinfo.qck");

  const auto prepare_ra004 = [&] {
    TempDir::Write("exitinfo.bbs", ra_from_ra004);
    TempDir::Write("exitinfo.RA0", ra004);
  };
  const auto prepare_qbbs = [&] {
    TempDir::Write("exitinfo.bbs", ra_from_qbbs);
    TempDir::Write("exitinfo.qck", qbbs);
  };
  Sweep({"RA 0.04 back", prepare_ra004, RestoreRa004ExitInfo, ra_from_ra004,
         Outcome(prepare_ra004, RestoreRa004ExitInfo)});
  Sweep({"QuickBBS back", prepare_qbbs, RestoreQbbsExitInfo, ra_from_qbbs, qbbs});
}

}  // namespace
