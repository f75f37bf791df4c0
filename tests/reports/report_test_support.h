#pragma once
// Shared helpers of the report tests: expected bytes are written as readable
// UTF-8 lines with the box glyphs, then turned into code page 437 here.

#include <iconv.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/tallies.h"
#include "reports/bulletin.h"
#include "reports/bulletin_figures.h"
#include "reports/report_settings.h"

namespace calloscn::report_test {

// UTF-8 text with box and block glyphs as code-page-437 bytes.
inline std::string cp437(std::string_view utf8) {
  iconv_t cd = iconv_open("CP437", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open");
  std::string in(utf8);
  std::string out(in.size(), '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  std::size_t inLeft = in.size();
  std::size_t outLeft = out.size();
  const std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (result == static_cast<std::size_t>(-1)) throw std::runtime_error("not code page 437: " + in);
  out.resize(out.size() - outLeft);
  return out;
}

// Each line converted to code page 437 and ended by CR LF.
inline std::string cp437Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += cp437(line);
    text += "\r\n";
  }
  return text;
}

// The lines of a report without their CR LF ends (the text must end in one).
inline std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) throw std::runtime_error("last line has no CR LF");
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The ANSI sequence of a colour number 1 ... 14, as the configuration builds it.
inline std::string colourSequence(int number) {
  static constexpr std::array<const char*, 14> codes = {
      "0;37m", "1;37m", "0;34m", "1;34m", "0;31m", "1;31m", "0;32m",
      "1;32m", "0;33m", "1;33m", "0;36m", "1;36m", "0;35m", "1;35m"};
  if (number < 1 || number > 14) return "";
  return std::string("\x1b[") + codes[number - 1];
}

// A colour bulletin line written with ‹c1› ... ‹c9› standing for the
// settings' colour strings of roles 1 ... 9 and ‹reset› for the colour
// reset, box glyphs in UTF-8, as code-page-437 bytes.
inline std::string colourLine(const ReportSettings& settings, std::string line) {
  auto replaceAll = [&line](const std::string& marker, const std::string& bytes) {
    for (std::size_t at = line.find(marker); at != std::string::npos; at = line.find(marker, at + bytes.size())) {
      line.replace(at, marker.size(), bytes);
    }
  };
  for (int role = 1; role <= 9; ++role) {
    replaceAll("‹c" + std::to_string(role) + "›", settings.codes.colourStrings[role - 1]);
  }
  replaceAll("‹reset›", settings.codes.colourReset);
  return cp437(line);
}

inline void setColours(ReportSettings& settings, std::array<int, 9> choices) {
  for (std::size_t role = 0; role < 9; ++role) {
    settings.codes.colourStrings[role] = colourSequence(choices[role]);
  }
  settings.codes.colourReset = colourSequence(1);
}

// The board of the worked example: Harbour Light with its five speeds.
inline ReportSettings exampleSettings() {
  ReportSettings settings;
  settings.bbsName = "Harbour Light";
  settings.baudRates = {300, 2400, 9600, 14400, 0, 28800, 0, 0};
  setColours(settings, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  return settings;
}

inline Tallies exampleTallies() {
  Tallies tallies;
  tallies.callsByHour = {3, 1, 0, 0, 0, 0, 1, 2, 4, 6, 8, 9, 10, 9, 7, 8, 9, 10, 12, 15, 14, 11, 8, 5};
  tallies.callsByDay = {20, 18, 19, 22, 21, 17, 15};
  tallies.callsByBaud = {2, 10, 25, 40, 0, 55, 0, 0};
  tallies.acceptedCalls = 132;
  tallies.callersSeen = 140;
  return tallies;
}

// The bulletins for settings and tallies, with the figures computed from them.
inline std::string plainBulletinFor(const ReportSettings& settings, const Tallies& tallies) {
  return plainBulletinText(settings, computeBulletinFigures(settings, tallies), tallies);
}

inline std::string colourBulletinFor(const ReportSettings& settings, const Tallies& tallies) {
  return colourBulletinText(settings, computeBulletinFigures(settings, tallies), tallies);
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A fresh empty directory for one test, removed again afterwards.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(const std::string& name)
      : path_(std::filesystem::temp_directory_path() / ("calloscn_reports_" + name + "_" + std::to_string(getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace calloscn::report_test
