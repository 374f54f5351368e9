// The delivery of one report to its targets, beside the run: each target on
// a thread of its own, so that neither a slow board nor the sysop's program
// holds up the caller, and the door, at its end, waits for them a bounded
// time and then abandons what is not done.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/notify/envy_mail.h"
#include "app/notify/notify_command.h"
#include "app/notify/notify_setting.h"

// What a target's thread delivers, one kind for each kind of target (the
// files are Linux paths).
struct TelegramDelivery {  // synchronet:
  std::string File;        // the telegram file
  std::string Text;        // the telegram
};
struct EnvyMailDelivery {  // envy:
  std::string File;        // the mail base
  EnvyMail Mail;
};
struct SysopLogDelivery {  // wwiv:
  std::string File;        // the node's sysop log
  std::string Text;        // its lines
};
// command: the program, its environment and its input (CommandRun).
// A target that cannot be tried: why. Nothing is run.
struct UntriedDelivery {
  std::string Failure;
};

// Everything a target's thread needs, made ready beforehand: the threads
// touch no state of the door.
struct PreparedTarget {
  std::string Label;  // the target as the setting gives it
  std::variant<UntriedDelivery, TelegramDelivery, EnvyMailDelivery, SysopLogDelivery, CommandRun> What;
};

// How long the door waits at its end for a delivery that is not done.
constexpr int DeliveryEndWaitMs = 3000;

struct Delivery;

// Starts one thread per target; none blocks the door's signals.
std::shared_ptr<Delivery> StartDelivery(std::vector<PreparedTarget> targets);

// Waits until every target is done, `wait_ms` have passed on the door's
// clock or a break (SIGTERM, SIGINT) is pending; a program still running is
// then killed. The door-log lines of the delivery, in the targets' order:
// one for each target that failed or was abandoned, and one with the
// program's end.
std::vector<std::string> FinishDelivery(const std::shared_ptr<Delivery>& delivery, int wait_ms = DeliveryEndWaitMs);
