#include "runctl/board_name_warning.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>

#include "text/utf8.h"

namespace calloscn {

// Well-formed UTF-8 (utf8CodePoints) that holds a character beyond ASCII.
bool isUtf8BeyondAscii(std::string_view text) {
  const std::optional<std::u32string> points = utf8CodePoints(text);
  return points && std::any_of(points->begin(), points->end(), [](char32_t c) { return c >= 0x80; });
}

// Such as:
//   calloscn: warning: item 1 of CALLOSCN.CFG is UTF-8, but the bulletins read it as code page 437; convert it
//   with iconv -f UTF-8 -t CP437
std::string boardNameWarning(std::string_view bbsName) {
  if (!isUtf8BeyondAscii(bbsName)) return {};
  return "calloscn: warning: item 1 of CALLOSCN.CFG is UTF-8, but the bulletins read it as code page 437; "
         "convert it with iconv -f UTF-8 -t CP437\n";
}

void writeBoardNameWarning(Terminal& term, std::string_view bbsName) {
  term.writeBelowScreen(STDERR_FILENO, boardNameWarning(bbsName));
}

}  // namespace calloscn
