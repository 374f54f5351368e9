#include "app/check_run.h"
#include "kit/session/startup.h"
#include "platform/process/termination.h"

namespace {

int argument_count = 0;
char** arguments = nullptr;

void Body() {
  KitStartup();
  CheckRun(argument_count, arguments);
}

}  // namespace

int main(int argc, char** argv) {
  argument_count = argc;
  arguments = argv;
  return proc::RunProgram(Body);
}
