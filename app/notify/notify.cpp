/*
 * Turns one run of the door into one report and hands it to each configured target. SetUpNotifying
 * has to come first, since Send does nothing until the shared state is set up. StartNotifying and
 * FinishNotifying both go through Send, and the Started flag lets only the first effective call
 * act. Send judges the outcome, builds the report, prepares the targets and passes them to
 * StartDelivery; FinishNotifying then collects the delivery's lines for the door log.
 */
#include "app/notify/notify.h"

#include <memory>
#include <string>
#include <vector>

#include "app/door_log.h"
#include "app/notify/delivery.h"
#include "app/notify/door_sys_names.h"
#include "app/notify/notify_setting.h"
#include "app/notify/report.h"
#include "app/notify/run_lines.h"
#include "app/notify/run_outcome.h"
#include "app/notify/synchronet_telegram.h"
#include "app/notify/wwiv_sysop_log.h"
#include "app/user_base/host_path.h"
#include "kit/session/session_state.h"
#include "platform/dos/plain_text.h"
#include "platform/dos/settings.h"
#include "platform/dos/unicode_text.h"

// POSIX has the program declare this itself; it ends with a null pointer.
extern char** environ;

namespace {

constexpr std::string_view Sender = "Mirabex";

struct Notifying {
  bool SetUp = false;
  bool Started = false;
  NotifySettings Settings;
  // Null until a delivery starts and again once its lines are logged, so a repeated
  // FinishNotifying logs nothing twice.
  std::shared_ptr<Delivery> Sending;
};

Notifying& State() {
  static Notifying state;
  return state;
}

// The door's environment with the facts of the report and the program's
// settings in it, for the sysop's program.
std::vector<std::string> CommandEnvironment(const NotifyReport& report) {
  std::vector<std::pair<std::string_view, std::string>> facts = {
      {"MIRABEX_NEW_USER", report.UserName},
      {"MIRABEX_NEW_USER_NUMBER", report.UserNumber},
      {"MIRABEX_NODE", report.Node},
      {"MIRABEX_FINDINGS", std::to_string(report.Findings)},
      {"MIRABEX_OUTCOME", report.Outcome},
      // The charset of the report and of the names above: the board's.
      {"MIRABEX_REPORT_CHARSET", Session.BoardCharset == dos::TextCharset::Utf8 ? "utf8" : "cp437"},
  };
  for (const char* name : ProgramSettings) {
    const std::string_view value = dos::SettingValue(name);
    // A setting without a value is no fact, so a variable of that name already in the environment
    // passes through unchanged below.
    if (!value.empty()) facts.emplace_back(name, std::string(value));
  }
  std::vector<std::string> environment;
  for (char** variable = environ; variable != nullptr && *variable != nullptr; ++variable) {
    const std::string_view text = *variable;
    bool replaced = false;
    for (const auto& [name, value] : facts) {
      // The size test keeps the index in range, and the '=' test demands the whole name: for
      // MIRABEX_NODE, "MIRABEX_NODES=2" has 'S' at index 12 and is kept.
      if (text.size() > name.size() && text.starts_with(name) && text[name.size()] == '=') replaced = true;
    }
    if (!replaced) environment.emplace_back(text);
  }
  // Added only after the inherited copies were dropped, so a fact's name occurs once and the
  // program cannot pick up an old value.
  for (const auto& [name, value] : facts) environment.push_back(std::string(name) + "=" + value);
  return environment;
}

PreparedTarget Prepare(const NotifyTarget& target, const NotifyReport& report, const DoorSysNames& drop_names) {
  PreparedTarget prepared;
  prepared.Label = target.Text;
  std::string place, reason;
  // A place that cannot be translated still yields an entry, one carrying the reason, so the
  // failure stays tied to its target's label and the other targets go ahead.
  if (!HostPathOf(target.Place, place, reason)) {
    prepared.What = UntriedDelivery{reason};
    return prepared;
  }
  switch (target.Kind) {
    case NotifyKind::Synchronet:
      // The board shows its telegrams as code page 437.
      prepared.What =
          TelegramDelivery{TelegramFile(place, target.UserNumber != 0 ? target.UserNumber : 1),
                           TelegramText(dos::TextIn(report.Text, Session.BoardCharset, dos::TextCharset::Cp437))};
      break;
    case NotifyKind::Envy: {
      EnvyMailDelivery envy{EnvyMailBase(place), {}};
      envy.Mail.Sender = std::string(Sender);
      envy.Mail.Recipient = EnvyMailRecipient(target.Login, drop_names.Sysop);
      envy.Mail.Subject = EnvyMailSubject(report.Login, report.RealName, report.UserNumber, report.Outcome);
      envy.Mail.Body = report.Text;
      envy.Mail.Date = report.UnixTime;
      envy.Mail.Charset = Session.BoardCharset;
      prepared.What = std::move(envy);
      break;
    }
    case NotifyKind::Wwiv: {
      std::string file = WwivSysopLogFile(place, report.Node);
      // An empty name means the node's text gave no log file; the target then becomes an untried
      // delivery instead of a write to a wrong path.
      if (file.empty()) {
        prepared.What = UntriedDelivery{"node " + report.Node + " is no node number for inst-NNN.log"};
        break;
      }
      // WWIV's logs are code page 437, as its text.
      prepared.What =
          SysopLogDelivery{std::move(file), dos::TextIn(report.Text, Session.BoardCharset, dos::TextCharset::Cp437)};
      break;
    }
    case NotifyKind::Command: {
      CommandRun command;
      command.Path = place;
      command.Environment = CommandEnvironment(report);
      command.Input = report.Text;
      prepared.What = std::move(command);
      break;
    }
  }
  return prepared;
}

// Sends the report of the run as it stands, when the run asks for one.
void Send(bool ended) {
  Notifying& state = State();
  if (!state.SetUp || state.Started || state.Settings.Targets.empty()) return;
  // Set before the outcome is judged, so a clean run that sends nothing at the prompt is settled
  // as well and is not judged again at the end.
  state.Started = true;
  const RunOutcome outcome = OutcomeOf(FactsOfThisRun(ended));
  if (outcome.Clean && !state.Settings.EveryRun) return;
  // Read once for all targets: the login goes into the report's facts, the sysop's name to the
  // Envy recipient.
  const DoorSysNames drop_names = DoorSysNamesOfThisRun();
  const NotifyReport report = MakeReport(ReportFactsOfThisRun(outcome, drop_names.Login));
  std::vector<PreparedTarget> prepared;
  for (const NotifyTarget& target : state.Settings.Targets) prepared.push_back(Prepare(target, report, drop_names));
  state.Sending = StartDelivery(std::move(prepared));
}

}  // namespace

void SetUpNotifying() {
  Notifying& state = State();
  // Starting from a fresh value clears Started and lets go of an earlier delivery, so a new run
  // can send again.
  state = Notifying{};
  state.Settings = NotifySettingsFromEnvironment();
  state.SetUp = true;
  ForgetRunLines();
}

void StartNotifying() { Send(false); }

void FinishNotifying() {
  // Does nothing if the prompt already triggered the report; the delivery started then is still
  // waited for below.
  Send(true);
  Notifying& state = State();
  if (!state.Sending) return;
  for (const std::string& line : FinishDelivery(state.Sending)) WriteDoorLogLine(dos::PlainText(line));
  state.Sending.reset();
}
