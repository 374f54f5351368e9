// `mirabex --help`: how to start the door, its settings and its exit codes.
#pragma once

#include <string>

// Whether the first argument asks for the usage (--help or -h).
bool AsksForUsage(int argc, char** argv);
// The usage text, lines ending in LF.
std::string UsageText();
// Writes the usage to standard output.
void ShowUsage();
