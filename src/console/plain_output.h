#pragma once
// Text written without escape sequences: the failure report, which comes
// before the screen is first cleared, and, when the output is a file or a
// pipe, the final screen as lines of text. Bytes are code page 437 and come
// out as their glyphs in the output's character set.

#include <string>
#include <string_view>

#include "console/console.h"
#include "text/cp437.h"

namespace calloscn {

// Plain text at a terminal's cursor: CR and LF do what they do there, every
// other byte shows its glyph.
std::string terminalPlainText(std::string_view cp437Bytes, const GlyphTable& glyphs);

// Plain text for a file or a pipe, which get '\n' line ends: CR LF becomes
// '\n', a lone LF stays '\n', and a CR that no LF follows stays a CR. A CR
// at the end of one piece waits for the next piece to show what follows it.
class FilePlainText {
 public:
  std::string convert(std::string_view cp437Bytes, const GlyphTable& glyphs);
  // The end of the text: a CR still waiting is dropped.
  void end() { pendingReturn_ = false; }

 private:
  bool pendingReturn_ = false;  // the last piece ended in a CR
};

// The screen as lines of text, each ending in '\n': trailing blanks (and
// NUL cells) dropped from every row, and empty rows after the last row with
// text dropped. A blank screen gives no text at all.
std::string plainLines(const Console& con, const GlyphTable& glyphs);

}  // namespace calloscn
