#include "kit/session/drop_files.h"

#include <string>

#include "kit/common/file_checks.h"
#include "kit/common/text.h"
#include "kit/screen/sysop_screen.h"
#include "kit/session/door32_sys.h"
#include "kit/session/door_sys.h"
#include "kit/session/dorinfo.h"
#include "kit/session/drop_place.h"
#include "kit/session/minutes_setting.h"
#include "kit/session/node_use.h"
#include "kit/session/session_state.h"
#include "kit/session/startup.h"
#include "kit/terminal/status_line.h"

namespace {

// The decimal text of a fresh answer of FindCallerNode.
Text255 CallerNodeText() { return NumberText(FindCallerNode()); }

// The node's online message file, for the multi-node functions. Each use of
// the board directory and of the caller's node asks afresh, in the order
// the name is built.
void NameOnlineMessageFile() {
  Session.OnlineMessageName.Clear();
  if (Session.IsRa10x && Session.MultiNodeOn) {
    Session.IsRa110 = true;
    // USERON.BBS of 67-byte records is RemoteAccess 1.0x.
    if (FileSize(Cat({BbsDirectory(), "useron.bbs"})) % 67 == 0) Session.IsRa110 = false;
    Text45 directory = BbsDirectory();
    Session.OnlineMessageName = Cat({directory, "node0", CallerNodeText(), ".ra"});
    if (Session.IsRa110) {
      Text45 place = Session.SemaphorePath;
      if (place.empty()) place = BbsDirectory();
      Session.OnlineMessageName = Cat({place, "node", CallerNodeText(), ".ra"});
    }
  }
  if (Session.IsQbbs275 && Session.MultiNodeOn) {
    Text45 directory = BbsDirectory();
    Session.OnlineMessageName = Cat({directory, "node0", CallerNodeText(), ".dat"});
  }
}

}  // namespace

void GetDorinfo(std::string_view node_param, std::string_view path_param) {
  std::string path = DropDirectory(path_param);
  const std::string given = GivenDropFile();
  if (path.empty() && given.empty()) {
    // Synchronet's node directory, when the drop file the reader takes is
    // there.
    std::string name = Session.UseDoorSys ? "door.sys" : "dorinfo1.def";
    if (!Session.UseDoorSys && !Session.ForceDorinfo1) name = Cat({"dorinfo", Text2(node_param), ".def"}).Str();
    path = BoardNodeDirectory(name);
  }
  if (!given.empty() && IsDoor32SysName(given)) {
    ReadDoor32Sys(given);
  } else if (!given.empty() ? IsDoorSysName(given) : Session.UseDoorSys) {
    ReadDoorSys(path, given);
  } else {
    ReadDorinfo(node_param, path, given);
  }
  TakeMinutesSetting();

  if (Session.StatusLineOn) DrawStatusLine();
  if (Session.IsRa10x) DebugLog("Assigning Online Message Name for RA 1.xx");
  if (Session.IsQbbs275) DebugLog("Assigning Online Message Name for QBBS 2.75");
  NameOnlineMessageFile();
  if (Session.IsQbbs275 || Session.IsRa10x) DebugLog(Cat({"Message name = ", Session.OnlineMessageName}));
  DebugLog("GetDorinfo completed successfully!");
  if (Session.ShowSysopScreen && Session.UseExitInfo) ShowSysopInfo();
  BuildStatusPages();
}
