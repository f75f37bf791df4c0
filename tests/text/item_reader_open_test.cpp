// The item reader opens a file by its configured path with the answers the
// report writer gives for the same path, finds it in any letter case, and
// holds it open against a report that would replace it.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/current_directory.h"
#include "support/run_errors.h"
#include "support/temp_files.h"
#include "system/run_error.h"
#include "system/text_writer.h"
#include "text/item_reader.h"

namespace calloscn {
namespace {

using testing::dosForm;
using testing::errorOf;
using testing::InDirectory;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// A board directory as an operator might have copied it from the original
// platform: names in mixed case.
class ConfiguredOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir / "Logs");
    writeFile(dir / "Logs/Calls.TXT", "x");
  }

  TempDir dir;
};

// The same answers through the objects that open files.
TEST_F(ConfiguredOpenTest, OpeningErrorsForReadingAndWriting) {
  struct Case {
    std::string configured;
    int reading;
    int writing;
  };
  const std::vector<Case> cases = {
      {"logs\\missing.txt", 53, 0},
      {"missing\\calls.txt", 76, 76},
      {"LOGS", 75, 75},
      {"logs\\", 75, 75},
      {"", 52, 52},
      {"log?\\calls.txt", 64, 64},
  };
  InDirectory inBoard(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configured);
    const auto reading = [&] {
      ItemReader reader;
      reader.open(c.configured);
    };
    EXPECT_EQ(errorOf(reading, reader_site::open), c.reading);
    const auto writing = [&] {
      TextWriter writer;
      writer.open(c.configured);
    };
    EXPECT_EQ(errorOf(writing, Site::writerOpen), c.writing);
  }
}

TEST_F(ConfiguredOpenTest, ReaderFindsAFileWrittenInAnyCase) {
  writeFile(dir / "Logs/Calls.TXT", "found\r\n");
  ItemReader reader;
  reader.open(dosForm(dir / "LOGS/CALLS.TXT"));
  EXPECT_EQ(reader.readText(), "found");
}

// A report is not written over a file that a reader still has open, under
// any of its names ("File already open"); once the reader is closed it is.
TEST_F(ConfiguredOpenTest, AFileTheReaderHoldsIsNotReplaced) {
  const std::string old = "the previous report\r\n";
  writeFile(dir / "report.txt", old);
  std::filesystem::create_hard_link(dir / "report.txt", dir / "alias.txt");
  TextWriter writer;
  {
    ItemReader reader;
    reader.open(dir / "report.txt");
    EXPECT_EQ(errorOf([&] { writer.open(dir / "alias.txt"); }), 55);
    EXPECT_EQ(errorOf([&] { writer.open(dir / "report.txt"); }), 55);
  }
  writer.open(dir / "alias.txt");
  writer.write("new");
  writer.close();
  EXPECT_EQ(readFile(dir / "alias.txt"), "new");
  EXPECT_EQ(readFile(dir / "report.txt"), old);
  EXPECT_EQ(dir.names(), (std::set<std::string>{"Logs", "alias.txt", "report.txt"}));
}

}  // namespace
}  // namespace calloscn
