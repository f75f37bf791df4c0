// The words and the address that the failure report prints for a run error.

#include "system/run_error.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace calloscn {
namespace {

// Every number from 0 to 255 has its message; a number the program never
// names prints as "Unprintable error".
TEST(RunErrorTest, MessageOfEveryErrorNumber) {
  const std::map<int, std::string> messages = {
      {5, "Illegal function call"},
      {6, "Overflow"},
      {7, "Out of memory"},
      {13, "Type mismatch"},
      {14, "Out of string space"},
      {20, "RESUME without error"},
      {52, "Bad file name or number"},
      {53, "File not found"},
      {55, "File already open"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {64, "Bad file name"},
      {67, "Too many files"},
      {70, "Permission denied"},
      {75, "Path/File access error"},
      {76, "Path not found"},
  };
  for (int number = 0; number <= 255; ++number) {
    const auto known = messages.find(number);
    const std::string expected = known == messages.end() ? "Unprintable error" : known->second;
    EXPECT_EQ(errorMessage(number), expected) << number;
    EXPECT_EQ(RunError(number, Site::unknown).what(), expected) << number;
  }
}

// The two 16-bit halves of the site's value, four upper-case hexadecimal
// digits each.
TEST(RunErrorTest, SiteTextIsBothHalvesInHexadecimal) {
  const struct {
    Site site;
    const char* text;
  } cases[] = {
      {Site::unknown, "0000:0000"},
      {Site{0x0002'0010}, "0002:0010"},
      {Site::writerClose, "0003:0028"},
      {static_cast<Site>(0xABCD'00EFu), "ABCD:00EF"},
      {static_cast<Site>(0xFFFF'FFFFu), "FFFF:FFFF"},
      {static_cast<Site>(0x0000'1000u), "0000:1000"},
  };
  for (const auto& c : cases) EXPECT_EQ(siteText(c.site), c.text) << c.text;
}

}  // namespace
}  // namespace calloscn
