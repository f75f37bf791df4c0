#include "runctl/board_name_warning.h"

#include <unistd.h>

namespace calloscn {

namespace {

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

// By the table of well-formed sequences of Unicode (section 3.9): the
// second byte's range depends on the first, which rules out the overlong
// forms, the surrogates and what lies above U+10FFFF.
bool isUtf8BeyondAscii(std::string_view text) {
  bool beyondAscii = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    beyondAscii = true;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (second < low || second > high) return false;
    for (std::size_t k = 2; k < length; ++k) {
      if (!continuation(static_cast<unsigned char>(text[i + k]))) return false;
    }
    i += length;
  }
  return beyondAscii;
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
