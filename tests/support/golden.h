#pragma once
// Golden files: expected report texts kept under tests/golden/ as readable
// UTF-8, one report line per file line, each ended by LF. They hold nothing
// else (no comments), and trailing blanks in them are part of the report.

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace calloscn::testing {

// The lines of tests/golden/<name> without their LF ends. A missing file, a
// CR anywhere or a last line without its LF is an error, so that a file
// saved with other line ends cannot pass for the one committed.
inline std::vector<std::string> goldenLines(const std::string& name) {
  const std::string path = std::string(CALLOSCN_SOURCE_DIR) + "/tests/golden/" + name;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read golden file " + path);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (text.find('\r') != std::string::npos) throw std::runtime_error("CR in golden file " + path);
  if (!text.empty() && text.back() != '\n') throw std::runtime_error("no LF after the last line of " + path);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace calloscn::testing
