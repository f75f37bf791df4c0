// The temporary report name as it is made and read back: a made name reads
// back to the process that made it; any other name is none of this
// program's and is never taken for a stale temporary file.

#include "system/temporary_name.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace calloscn {
namespace {

TEST(TemporaryName, AMadeNameReadsBackToItsProcess) {
  const struct {
    pid_t process;
    const char* randomPart;
    const char* name;
  } cases[] = {
      {4242, "0123456789abcdef", ".calloscn-4242-0123456789abcdef.tmp"},
      {1, "fedcba9876543210", ".calloscn-1-fedcba9876543210.tmp"},
      {2147483647, "a3c5e7f9b1d20486", ".calloscn-2147483647-a3c5e7f9b1d20486.tmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string made = temporaryName(c.process, c.randomPart);
    EXPECT_EQ(made, c.name);
    EXPECT_EQ(temporaryNameProcess(made), std::optional<pid_t>(c.process));
  }
}

// The counted names of earlier versions have fewer digits after the
// process; a file of one that a killed run left behind is still removed.
TEST(TemporaryName, ShorterDigitRunsOfEarlierVersionsReadBack) {
  const struct {
    const char* name;
    pid_t process;
  } cases[] = {
      {".calloscn-12-17.tmp", 12},
      {".calloscn-12-0.tmp", 12},
      {".calloscn-12-0123456789abcde.tmp", 12},  // 15 digits
      {".calloscn-007-0123456789abcdef.tmp", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(temporaryNameProcess(c.name), std::optional<pid_t>(c.process)) << c.name;
}

TEST(TemporaryName, ForeignNamesAreRefused) {
  const char* const names[] = {
      ".calloscn-12-xyz.tmp",                        // no hexadecimal digits
      "calloscn-1-0123456789abcdef.tmp",             // no leading dot
      ".calloscn--0123456789abcdef.tmp",             // no process
      ".calloscn-0-0123456789abcdef.tmp",            // process 0
      ".calloscn-2147483648-0123456789abcdef.tmp",   // beyond any process number
      ".calloscn-99999999999999999999-0123456789abcdef.tmp",
      ".calloscn-x12-0123456789abcdef.tmp",
      ".calloscn-12-0123456789ABCDEF.tmp",           // upper case
      ".calloscn-12-0123456789abcdeg.tmp",
      ".calloscn-12-0123456789abcdef-.tmp",
      ".calloscn-12_0123456789abcdef.tmp",
      ".calloscn-12-.tmp",                           // no random part
      ".calloscn-12.tmp",
      ".calloscn-12-0123456789abcdef.tmp.old",       // only begins alike
      ".calloscn-12-0123456789abcdef",               // no suffix
      ".CALLOSCN-12-0123456789abcdef.TMP",
      ".calloscn-.tmp",
      ".calloscn-",
      "",
  };
  for (const char* name : names) EXPECT_EQ(temporaryNameProcess(name), std::nullopt) << name;
}

// The random part is 16 lower-case hexadecimal digits and differs from one
// name to the next; a name made with it reads back to this process.
TEST(TemporaryName, TheRandomPartMakesANameOfThisProcess) {
  const std::string first = randomNamePart();
  const std::string second = randomNamePart();
  EXPECT_EQ(first.size(), 16u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;
  EXPECT_NE(first, second);
  EXPECT_EQ(temporaryNameProcess(temporaryName(getpid(), first)), std::optional<pid_t>(getpid()));
}

}  // namespace
}  // namespace calloscn
