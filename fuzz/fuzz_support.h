#pragma once
// A scratch directory that lives for the whole fuzzing process; each input
// is written into it as a file and the process works in it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>

namespace calloscn::fuzzing {

inline const std::string& scratchDir() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/calloscn-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    if (chdir(pattern) != 0) std::abort();
    static std::string made = pattern;
    std::atexit([] { std::filesystem::remove_all(made); });
    return made;
  }();
  return dir;
}

inline void writeFile(const char* name, const std::uint8_t* data, std::size_t size) {
  scratchDir();
  std::FILE* f = std::fopen(name, "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace calloscn::fuzzing
