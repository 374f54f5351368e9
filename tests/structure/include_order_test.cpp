// The include order of the source tree, as tools/check-layers.sh checks it:
// the tree itself keeps it, and the checker finds each kind of fault.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

struct Outcome {
  // Stays -1 when the checker could not be started, which matches neither the 0 nor the 1 the
  // tests expect.
  int status = -1;
  std::string output;
};

Outcome Check(const std::string& root) {
  // The quotes keep a root with blanks in one argument, so root must hold no single quote itself.
  // Standard error joins the output, so a complaint of the shell shows up in a failed test too.
  const std::string command = std::string(MIRABEX_SOURCE_DIR) + "/tools/check-layers.sh '" + root + "' 2>&1";
  Outcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.output.append(buffer, n);
  // The pipe has been read to its end before this, as a checker with much to say would otherwise
  // block on a full pipe. pclose gives a wait status, not the exit code: an exit with 1 arrives as
  // 256 on Linux, and WEXITSTATUS turns it back into 1. A checker killed by a signal has no exit
  // code and counts as -1.
  const int status = pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

TEST(IncludeOrder, TheTreeKeepsIt) {
  const Outcome outcome = Check(MIRABEX_SOURCE_DIR);
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  // A tree without faults must also leave the checker silent, warnings included.
  EXPECT_EQ(outcome.output, "");
}

// A small tree with the real layer order and one file added.
struct Planted {
  const char* file;
  const char* text;
  // A piece of the expected message, looked for anywhere in the output, so rewording the checker's
  // messages means changing these too.
  const char* fault;  // nullptr: no fault
};

class PlantedFault : public testing::TestWithParam<Planted> {};

TEST_P(PlantedFault, IsFoundOrPasses) {
  const Planted& planted = GetParam();
  TempDir dir;
  // The paths from here on are relative, while the checker gets dir.Path(): both mean the same
  // tree only while the temporary directory is the current one. copy_file makes no directories, so
  // this one has to come first.
  std::filesystem::create_directories("platform");
  std::filesystem::copy_file(std::string(MIRABEX_SOURCE_DIR) + "/platform/README.md", "platform/README.md");
  const std::filesystem::path file = planted.file;
  // For platform/dos/clock.cpp this makes platform/dos; a directory that is already there, such as
  // platform, is no error.
  std::filesystem::create_directories(file.parent_path());
  TempDir::Write(planted.file, planted.text);

  const Outcome outcome = Check(dir.Path());
  if (planted.fault == nullptr) {
    EXPECT_EQ(outcome.status, 0) << outcome.output;
  } else {
    // Exactly 1, not just any failure: a shell that cannot find the script ends with 127, and that
    // must not pass for a fault found.
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_NE(outcome.output.find(std::string(planted.file) + ":"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find(planted.fault), std::string::npos) << outcome.output;
  }
}

// The cases without a fault guard against false alarms, such as a call named in a comment or a
// member function called write. Several cases plant the same file, so the index names them, Case0
// first; one added in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedFault,
    testing::Values(
        Planted{"platform/console/x.cpp", "#include \"platform/video/video.h\"\n#include \"platform/dos/clock.h\"\n",
                nullptr},
        Planted{"platform/dos/clock.cpp", "#include \"platform/console/console.h\"\n", "a layer above its own"},
        Planted{"platform/dos/errors.cpp", "#include \"platform/dos/paths.h\"\n", "a layer above its own"},
        Planted{"platform/keyboard/keyboard.cpp", "  #include \"platform/wiring/wiring.h\"\n", "a layer above its own"},
        Planted{"platform/extra/x.cpp", "#include \"platform/dos/errors.h\"\n", "in no layer"},
        Planted{"platform/fossil/x.cpp", "#include \"platform/console/console_testing.h\"\n", "test resets"},
        Planted{"app/x.cpp", "#include \"platform/keyboard/keyboard.h\"\n", "goes through the kit"},
        Planted{"app/y.cpp", "#include \"platform/dos/files.h\"\n#include \"platform/process/termination.h\"\n",
                nullptr},
        Planted{"kit/x.cpp", "#include \"platform/testing.h\"\n", "test resets"},
        Planted{"kit/screen/x.cpp", "#include \"platform/console/console.h\"\n", "local console through"},
        Planted{"kit/terminal/output.cpp", "#include \"platform/console/console.h\"\n", nullptr},
        Planted{"kit/x.cpp", "#include <sys/stat.h>\n", "not C++'s"},
        Planted{"kit/x.cpp", "#include <unistd.h>\n", "not C++'s"},
        Planted{"kit/x.cpp", "bool F(const char* p) { return ::access(p, 0) == 0; }\n", "POSIX call"},
        Planted{"kit/x.cpp", "int F(int fd) { return isatty(fd); }\n", "POSIX call"},
        Planted{"kit/x.cpp",
                "// a comment may say write(fd) or ::stat(path)\n"
                "void F() { file.write(\"x\"); std::rename(\"a\", \"b\"); ReadKey(); }\n",
                nullptr},
        Planted{"app/x.cpp", "#include <unistd.h>\n", "through the platform"},
        Planted{"app/notify/x.cpp", "#include <sys/stat.h>\n", "through the platform"},
        Planted{"app/x.cpp", "#include <poll.h>\n", "through the platform"},
        Planted{"app/x.cpp", "int F(int fd) { return ::close(fd); }\n", "POSIX call"},
        Planted{"app/x.cpp", "void F(int* p) { pipe2(p, 0); }\n", "POSIX call"},
        Planted{"app/x.cpp",
                "#include <sqlite3.h>\n#include <emmintrin.h>\n#include <vector>\n"
                "const char* Words() { return \"could not be read (\"; }\n",
                nullptr}),
    [](const testing::TestParamInfo<Planted>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
