// A fresh temporary directory that is the working directory for the life of
// the object.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Moves the whole process into a new directory, so the static helpers resolve relative names
// there; nested objects must end in reverse order to restore the right one.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the X's in place, so this must be a writable array.
    char pattern[] = "/tmp/mirabex-test-XXXXXX";
    path_ = mkdtemp(pattern);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    // Going back comes before the removal, and the error code keeps either failure from throwing
    // out of the destructor.
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }

  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& name) {
    // A missing file reads as an empty string.
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // How many entries the working directory holds.
  static int EntryCount() {
    int count = 0;
    for (auto it = std::filesystem::directory_iterator("."); it != std::filesystem::directory_iterator(); ++it) ++count;
    return count;
  }

 private:
  std::string path_;
  std::filesystem::path old_;
};
