/*
 * Writes the run's lines to the open message file and keeps a copy of each in one process-wide
 * list, which grows until ForgetRunLines clears it.
 */
#include "app/notify/run_lines.h"

namespace {

std::vector<std::string>& Kept() {
  static std::vector<std::string> lines;
  return lines;
}

}  // namespace

void WriteRunLine(dos::TextFile& file, std::string_view line) {
  file.WriteLine(line);
  Kept().emplace_back(line);
}

int TryWriteRunLine(dos::TextFile& file, std::string_view line) {
  const int error = file.TryWriteLine(line);
  if (error == 0) Kept().emplace_back(line);
  return error;
}

const std::vector<std::string>& RunLines() { return Kept(); }

void ForgetRunLines() { Kept().clear(); }
