#pragma once
// Running a test in another current directory, as the program runs in the
// board's directory and finds its configuration and reports there.

#include <filesystem>
#include <string>

namespace calloscn::testing {

// Makes dir the current directory for the life of the object, then goes back.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDirectory() { std::filesystem::current_path(old_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path old_;
};

}  // namespace calloscn::testing
