#include "app/checks/sysop_lines.h"

#include <cstddef>
#include <string>

#include "app/check_run.h"
#include "app/checks/new_user.h"
#include "app/configuration.h"
#include "app/user_base_choice.h"
#include "kit/common/text.h"
#include "kit/session/session_state.h"

Text255 FindingLine(std::string_view sysop_text, const BaseUser& user) {
  return Cat({NameCase(Session.UserName), sysop_text, NumberText(user.UserNumber), " & User#",
              NumberText(NewUser.NewUserNumber)});
}

Text255 UnreadableListLine(std::string_view cased_name, std::string_view stamp) {
  if (!RunBase().Named)
    return Cat({"User list ", UserListName(), " could not be read: new user ", cased_name, " not checked", stamp});
  // The reason is cut to what is left after the base's name, so that the
  // new user's name and the time stay on the line.
  const std::string value = UserBaseName().Str();
  const std::string head = "User list " + value + " could not be read (";
  const std::string tail = "): new user " + std::string(cased_name) + " not checked" + std::string(stamp);
  std::string_view reason = Check.UserListFault.View();
  const std::size_t room = head.size() + tail.size() < 255 ? 255 - head.size() - tail.size() : 0;
  if (reason.size() > room) reason = reason.substr(0, room);
  return Text255(head + std::string(reason) + tail);
}
