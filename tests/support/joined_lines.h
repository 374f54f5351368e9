// A text file's bytes from its lines, each followed by `end` ("\r\n" as DOS
// boards write, "\n" as boards on Linux do).
#pragma once

#include <string>
#include <vector>

inline std::string JoinLines(const std::vector<std::string>& lines, const std::string& end) {
  std::string out;
  for (const std::string& line : lines) out += line + end;
  return out;
}
