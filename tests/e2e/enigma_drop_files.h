// The drop files ENiGMA writes, as found on a board (its DOOR.SYS of the
// long style).
#pragma once

#include <string>

#include "tests/support/joined_lines.h"

// ENiGMA's DOOR.SYS, the long style: upper case, CR LF, 52 lines, the real
// name on line 10, a fixed phone number, the user's number on line 26 and
// the login on line 36.
inline std::string EnigmaDoorSys(const std::string& real_name, const std::string& login, int user_id) {
  return JoinLines({"COM1:",
                    "57600",
                    "8",
                    "1",
                    "57600",
                    "Y",
                    "Y",
                    "Y",
                    "Y",
                    real_name,
                    "Los Angeles",
                    "123-456-7890",
                    "123-456-7890",
                    "NOPE",
                    "10",
                    "1",
                    "12/22/26",
                    "15360",
                    "256",
                    "GR",
                    "24",
                    "N",
                    "1,2,3,4,5,6,7",
                    "1",
                    "01/01/99",
                    std::to_string(user_id),
                    "Z",
                    "0",
                    "0",
                    "0",
                    "999999",
                    "06/15/90",
                    "X:\\MAIN\\",
                    "X:\\GEN\\",
                    "sam",
                    login,
                    "00:05",
                    "Y",
                    "Y",
                    "Y",
                    "7",
                    "256",
                    "07/07/90",
                    "08:01",
                    "08:01",
                    "9999",
                    "0",
                    "0",
                    "0",
                    "None",
                    "0",
                    "0"},
                   "\r\n");
}
