/*
 * Checks the text operations with two tables, one of results and one of calls that must fail. Each
 * row holds its call as a function, so nothing runs until the loop reaches it and a failure is
 * reported under that row's label. Together the tables fix where a value is cut down to fit and
 * where it is an error instead.
 */
#include "textio/text_ops.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/run_errors.h"
#include "textio/run_error.h"

namespace calloscn {
namespace {

using testing::expectRunError;

struct TextCase {
  const char* what;
  // Rows capture the local strings by reference, so those strings must outlive the table.
  std::function<std::string()> op;
  std::string expected;
};

// Positions count from 1 and lengths are cut to what is there: middlePart(abc,2,5) starts at b and
// gives "bc". A start beyond the end gives an empty string, not an error. repeatChar keeps the low
// 8 bits of its code, so 256 + 65 gives A and -60 gives byte 196.
TEST(TextOps, Results) {
  const std::string s = "abc";
  // The length 3 is needed, as a string built from the literal alone would end at the NUL and hold
  // just "a".
  const std::string withNul("a\0b", 3);
  const std::vector<TextCase> cases = {
      {"middlePart(abc,4,2)", [&] { return middlePart(s, 4, 2); }, ""},
      {"middlePart(abc,2,5)", [&] { return middlePart(s, 2, 5); }, "bc"},
      {"middlePart(abc,1,3)", [&] { return middlePart(s, 1, 3); }, "abc"},
      {"middlePart(abc,2,1)", [&] { return middlePart(s, 2, 1); }, "b"},
      {"middlePart(abc,3,0)", [&] { return middlePart(s, 3, 0); }, ""},
      {"middlePart(abc,100,1)", [&] { return middlePart(s, 100, 1); }, ""},
      {"middlePart(empty,1,1)", [&] { return middlePart("", 1, 1); }, ""},
      {"middlePart keeps NUL", [&] { return middlePart(withNul, 2, 2); }, std::string("\0b", 2)},
      {"leftPart(abc,2)", [&] { return leftPart(s, 2); }, "ab"},
      {"leftPart(abc,0)", [&] { return leftPart(s, 0); }, ""},
      {"leftPart(abc,5)", [&] { return leftPart(s, 5); }, "abc"},
      {"rightPart(abc,5)", [&] { return rightPart(s, 5); }, "abc"},
      {"rightPart(abc,2)", [&] { return rightPart(s, 2); }, "bc"},
      {"rightPart(abc,0)", [&] { return rightPart(s, 0); }, ""},
      {"rightPart(abc,3)", [&] { return rightPart(s, 3); }, "abc"},
      {"repeatChar(3,196)", [] { return repeatChar(3, 196); }, "\xC4\xC4\xC4"},
      {"repeatChar(0,65)", [] { return repeatChar(0, 65); }, ""},
      {"repeatChar low 8 bits", [] { return repeatChar(2, 256 + 65); }, "AA"},
      {"repeatChar negative code", [] { return repeatChar(1, -60); }, "\xC4"},
      {"blanks(4)", [] { return blanks(4); }, "    "},
      {"blanks(0)", [] { return blanks(0); }, ""},
      {"charOf(0)", [] { return charOf(0); }, std::string(1, '\0')},
      {"charOf(219)", [] { return charOf(219); }, "\xDB"},
      {"charOf(255)", [] { return charOf(255); }, "\xFF"},
      {"joinText", [&] { return joinText(s, "de"); }, "abcde"},
      {"joinText empty", [] { return joinText("", ""); }, ""},
      {"joinText at the limit",
       [] { return joinText(std::string(32766, 'x'), "y"); }, std::string(32766, 'x') + "y"},
      {"repeatChar at the limit", [] { return repeatChar(32767, 42); }, std::string(32767, '*')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.op(), c.expected);
  }
  // Checked after the loop, so it covers each call above that was given s.
  EXPECT_EQ(s, "abc");  // arguments stay as they were
}

struct ErrorCase {
  const char* what;
  std::function<void()> op;
  // The operation that the error names, which need not be the one called: blanks(-1) is expected
  // to report repeatChar.
  Site site;
};

// A negative length fails even where the start is beyond the end, as in middlePart(abc,9,-1).
// charOf refuses 256, though repeatChar would reduce such a code. The length limit is 32767, so
// joining 32767 bytes and 1 fails.
TEST(TextOps, IllegalFunctionCalls) {
  const std::string s = "abc";
  const std::vector<ErrorCase> cases = {
      {"leftPart(abc,-1)", [&] { leftPart(s, -1); }, Site::leftPart},
      {"rightPart(abc,-1)", [&] { rightPart(s, -1); }, Site::rightPart},
      {"middlePart(abc,0,1)", [&] { middlePart(s, 0, 1); }, Site::middlePart},
      {"middlePart(abc,-3,1)", [&] { middlePart(s, -3, 1); }, Site::middlePart},
      {"middlePart(abc,1,-1)", [&] { middlePart(s, 1, -1); }, Site::middlePart},
      {"middlePart(abc,9,-1)", [&] { middlePart(s, 9, -1); }, Site::middlePart},
      {"repeatChar(-1,65)", [] { repeatChar(-1, 65); }, Site::repeatChar},
      {"repeatChar(32768,65)", [] { repeatChar(32768, 65); }, Site::repeatChar},
      {"blanks(-1)", [] { blanks(-1); }, Site::repeatChar},
      {"charOf(256)", [] { charOf(256); }, Site::charOf},
      {"charOf(-1)", [] { charOf(-1); }, Site::charOf},
      {"joinText beyond the limit",
       [] { joinText(std::string(32767, 'x'), "y"); }, Site::joinText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The number is 5 for each row, the too long join included, so the site is what tells the
    // failures apart.
    expectRunError(c.op, 5, c.site);
  }
}

}  // namespace
}  // namespace calloscn
