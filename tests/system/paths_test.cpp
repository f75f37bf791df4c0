#include "system/paths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "support/current_directory.h"
#include "support/run_errors.h"
#include "support/temp_files.h"
#include "system/run_error.h"

namespace calloscn {
namespace {

using testing::InDirectory;
using testing::TempDir;
using testing::dosForm;
using testing::writeFile;

int errorOf(std::string_view configured) {
  return testing::errorOf([&] { hostPath(configured); });
}

// A board directory as an operator might have copied it from the original
// platform: names in mixed case.
class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir / "Logs/Old");
    writeFile(dir / "Logs/Calls.TXT", "x");
    writeFile(dir / "Logs/Old/calls.1", "x");
    std::filesystem::create_directory(dir / "ABC");
    std::filesystem::create_directory(dir / "abc");
    std::filesystem::create_directory(dir / "aBc");
    writeFile(dir / "plain.txt", "x");
    // A file and a directory whose names differ only in case: a directory
    // component must find the directory.
    writeFile(dir / "data", "x");
    std::filesystem::create_directory(dir / "DATA");
    writeFile(dir / "DATA/stats.log", "x");
  }

  TempDir dir;
};

TEST_F(PathsTest, MapsConfiguredPathsOntoTheHostFileSystem) {
  struct Case {
    std::string configured;  // relative to the board directory
    std::string host;
  };
  const std::vector<Case> cases = {
      {"Logs\\Calls.TXT", "Logs/Calls.TXT"},
      {"LOGS\\CALLS.TXT", "Logs/Calls.TXT"},
      {"logs/calls.txt", "Logs/Calls.TXT"},
      {"lOgS\\oLd/CALLS.1", "Logs/Old/calls.1"},
      {"logs\\\\calls.txt", "Logs/Calls.TXT"},  // doubled separator
      {"c:LOGS\\CALLS.TXT", "Logs/Calls.TXT"},  // drive prefix, relative
      {"PLAIN.TXT", "plain.txt"},
      {"logs\\NEW.TXT", "Logs/NEW.TXT"},  // a new file keeps its name as written
      {"abc", "abc"},                     // the exact name wins
      {"Abc", "ABC"},                     // several variants: the first by byte order
      {"aBC\\x.txt", "ABC/x.txt"},
      {"data\\STATS.LOG", "DATA/stats.log"},  // the directory, not the file "data"
      {"DATA", "DATA"},
      {"Data", "DATA"},
      {"logs\\", "Logs/"},
      {".\\logs\\..\\PLAIN.TXT", "./Logs/../plain.txt"},
      {"C:", "."},
  };
  InDirectory inBoard(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configured);
    EXPECT_EQ(hostPath(c.configured), c.host);
  }
}

TEST_F(PathsTest, AbsolutePathsWithDriveAndBackslashes) {
  EXPECT_EQ(hostPath(dosForm(dir / "LOGS/CALLS.TXT")), dir / "Logs/Calls.TXT");
  EXPECT_EQ(hostPath(dir / "logs/old/CALLS.1"), dir / "Logs/Old/calls.1");
  EXPECT_EQ(hostPath("\\"), "/");
  EXPECT_EQ(hostPath("C:\\"), "/");
}

TEST_F(PathsTest, MissingDirectoryIsPathNotFound) {
  InDirectory inBoard(dir.path());
  for (const char* configured :
       {"NOSUCH\\CALLS.TXT", "logs\\nosuch\\x", "plain.txt\\x", "C:\\calloscn-no-such-dir\\x",
        "nosuch\\"}) {
    SCOPED_TRACE(configured);
    EXPECT_EQ(errorOf(configured), 76);
  }
}

// The directory that hostPath stops at, for the line that tells the sysop
// which one is missing: mapped as far as it maps, then as written.
TEST_F(PathsTest, MissingDirectoryNamesTheOneNotFound) {
  InDirectory inBoard(dir.path());
  const struct {
    std::string configured;
    std::string missing;
    int systemError;  // carried by hostPath's error 76
  } cases[] = {
      {"NOSUCH\\CALLS.TXT", "NOSUCH", ENOENT},
      {"logs\\NoSuch\\x", "Logs/NoSuch", ENOENT},
      {"plain.txt\\x", "plain.txt", ENOTDIR},
      {"C:\\calloscn-no-such-dir\\x", "/calloscn-no-such-dir", ENOENT},
      {"nosuch\\", "nosuch", ENOENT},
      {"LOGS\\CALLS.TXT", "", 0},  // found
      {"logs\\NEW.TXT", "", 0},    // a new file in a directory that is there
      {"", "", 0},                  // refused for another reason
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.configured);
    EXPECT_EQ(missingDirectory(c.configured), c.missing);
    if (c.systemError != 0) {
      try {
        hostPath(c.configured);
        ADD_FAILURE() << "no error";
      } catch (const RunError& e) {
        EXPECT_EQ(e.number, 76);
        EXPECT_EQ(e.systemError, c.systemError);
      }
    }
  }
}

TEST(Paths, EmptyPathIsBadFileNameOrNumber) { EXPECT_EQ(errorOf(""), 52); }

TEST(Paths, ForbiddenCharactersAreBadFileName) {
  for (std::string configured : std::vector<std::string>{
       "a*b", "a?b", "a\"b", "a+b", "a,b", "a;b", "a<b", "a=b", "a>b", "a[b", "a]b", "a|b",
        "ab:", "abc:d", "1:\\x", "C:\\a:b", "a\tb", std::string("a\0b", 3), "a\x1f"}) {
    SCOPED_TRACE(configured);
    EXPECT_EQ(errorOf(configured), 64);
  }
}

TEST(Paths, ErrorsCarryTheOpeningOperation) {
  try {
    hostPath("a*b", Site::writerOpen);
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.site, Site::writerOpen);
  }
}

}  // namespace
}  // namespace calloscn
