/*
 * Builds the one shared Console on the first call of State().
 */
#include "platform/console/console_state.h"

namespace console::internal {

Console& State() {
  static Console console;
  return console;
}

}  // namespace console::internal
