#pragma once
// A place in a text file, for the line that tells a sysop where in the
// caller log the run ended, and the limits of the texts it holds.

#include <cstddef>
#include <cstdint>
#include <string>

namespace calloscn {

// The line's number, with lines counted as the reader ends them, and at
// most kPlaceTextBefore and kPlaceTextAfter bytes of that line's text
// around the place; and, for the tools that read the JSON tallies, the
// line's text from its start, at most kLineTextLimit bytes of it. Both
// texts have their NULs dropped, as the reader drops them.
struct LinePlace {
  std::uint64_t line = 0;  // from 1
  std::string text;        // code page 437, as the file holds it
  bool cutBefore = false;  // the line starts before text
  bool cutAfter = false;   // the line goes on after text
  std::string lineText;    // the line from its start, code page 437
  bool lineCut = false;    // the line goes on after lineText
};
inline constexpr std::size_t kPlaceTextBefore = 60;
inline constexpr std::size_t kPlaceTextAfter = 80;
inline constexpr std::size_t kLineTextLimit = 1024;

}  // namespace calloscn
