// The name test: the new user's name as the user base stores it holds only
// the letters A to Z, digits and blanks; each other character is reported
// to the caller and in the sysop message file.
#pragma once

void CheckNameCharacters();
