// Which board names are UTF-8 beyond ASCII, and so get the warning: the
// well-formed sequences of every length, and the ill-formed ones that a
// code page 437 name is made of.

#include <gtest/gtest.h>

#include <string>

#include "runctl/board_name_warning.h"

namespace calloscn {
namespace {

TEST(BoardNameWarningTest, UtfEightBeyondAscii) {
  const struct {
    const char* what;
    std::string name;
    bool utf8;
  } cases[] = {
      {"ASCII alone", "Harbour Light BBS", false},
      {"empty", "", false},
      {"two bytes: Caf\u00e9", "Caf\xc3\xa9", true},
      {"three bytes: the euro sign", "\xe2\x82\xac 1", true},
      {"four bytes: U+1F4DE", "\xf0\x9f\x93\x9e BBS", true},
      {"the highest: U+10FFFF", "\xf4\x8f\xbf\xbf", true},
      {"the lowest of three bytes: U+0800", "\xe0\xa0\x80", true},
      {"code page 437: Caf\u00e9 as 0x82", "Caf\x82", false},
      {"code page 437 box characters", "\xc9\xcd\xbb", false},
      {"a lone continuation byte", "A\x80", false},
      {"an overlong slash", "\xc0\xaf", false},
      {"an overlong of three bytes", "\xe0\x80\xaf", false},
      {"a surrogate", "\xed\xa0\x80", false},
      {"above U+10FFFF", "\xf4\x90\x80\x80", false},
      {"a lead byte F5", "\xf5\x80\x80\x80", false},
      {"a sequence cut at the end", "Caf\xc3", false},
      {"a sequence cut by ASCII", "\xe2\x82" "A", false},
      {"good, then bad", "\xc3\xa9\xff", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isUtf8BeyondAscii(c.name), c.utf8) << c.what;
}

TEST(BoardNameWarningTest, TheLine) {
  EXPECT_EQ(boardNameWarning("Caf\xc3\xa9"),
            "calloscn: warning: item 1 of CALLOSCN.CFG is UTF-8, but the bulletins read it as code page 437; "
            "convert it with iconv -f UTF-8 -t CP437\n");
  EXPECT_EQ(boardNameWarning("Caf\x82"), "");
}

}  // namespace
}  // namespace calloscn
