// The three report files on disk: each is replaced as a whole with exactly
// the bytes of its text, and a failure of the file system is a RunError.

#include <gtest/gtest.h>

#include <filesystem>

#include "report_test_support.h"
#include "reports/bulletin.h"
#include "reports/statistics_log.h"
#include "system/run_error.h"

namespace calloscn {
namespace {

using report_test::exampleSettings;
using report_test::exampleTallies;
using report_test::readFile;
using report_test::ScratchDirectory;
using report_test::writeFile;

// Runs an action with the scratch directory as the current directory.
template <typename Action>
void inDirectory(const std::filesystem::path& directory, Action action) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(directory);
  try {
    action();
  } catch (...) {
    std::filesystem::current_path(previous);
    throw;
  }
  std::filesystem::current_path(previous);
}

TEST(ReportFiles, StatisticsLogReplacesCalloscnLogInTheCurrentDirectory) {
  ScratchDirectory scratch("statistics_log");
  writeFile(scratch.path() / "CALLOSCN.LOG", "an older and much longer log that must not leave a tail\r\n");
  const ReportSettings settings = exampleSettings();
  const Tallies tallies = exampleTallies();
  inDirectory(scratch.path(), [&] { writeStatisticsLog(settings, tallies); });
  EXPECT_EQ(readFile(scratch.path() / "CALLOSCN.LOG"), statisticsLogText(settings, tallies));
}

TEST(ReportFiles, BulletinsAreWrittenAtTheirPaths) {
  ScratchDirectory scratch("bulletins");
  ReportSettings settings = exampleSettings();
  settings.plainBulletinPath = (scratch.path() / "STATS.ASC").string();
  settings.colourBulletinPath = (scratch.path() / "STATS.ANS").string();
  settings.codes.closingCodes = "\x10";
  writeFile(settings.plainBulletinPath, std::string(5000, 'x'));
  const Tallies tallies = exampleTallies();
  const BulletinFigures figures = computeBulletinFigures(settings, tallies);
  writePlainBulletin(settings, figures, tallies);
  writeColourBulletin(settings, figures, tallies);
  EXPECT_EQ(readFile(settings.plainBulletinPath), plainBulletinText(settings, figures, tallies));
  EXPECT_EQ(readFile(settings.colourBulletinPath), colourBulletinText(settings, figures, tallies));
}

// When both paths name one file, the colour bulletin, written second,
// replaces the plain one.
TEST(ReportFiles, OnePathForBothBulletins) {
  ScratchDirectory scratch("one_path");
  ReportSettings settings = exampleSettings();
  settings.plainBulletinPath = (scratch.path() / "STATS.TXT").string();
  settings.colourBulletinPath = settings.plainBulletinPath;
  const Tallies tallies = exampleTallies();
  const BulletinFigures figures = computeBulletinFigures(settings, tallies);
  writePlainBulletin(settings, figures, tallies);
  EXPECT_EQ(readFile(settings.plainBulletinPath), plainBulletinText(settings, figures, tallies));
  writeColourBulletin(settings, figures, tallies);
  EXPECT_EQ(readFile(settings.plainBulletinPath), colourBulletinText(settings, figures, tallies));
}

// A bulletin path in a directory that does not exist is error 76, "Path not
// found", and creates nothing.
TEST(ReportFiles, MissingDirectoryIsPathNotFound) {
  ScratchDirectory scratch("missing_directory");
  ReportSettings settings = exampleSettings();
  settings.plainBulletinPath = (scratch.path() / "NOSUCH" / "STATS.ASC").string();
  settings.colourBulletinPath = (scratch.path() / "NOSUCH" / "STATS.ANS").string();
  const Tallies tallies = exampleTallies();
  const BulletinFigures figures = computeBulletinFigures(settings, tallies);
  for (auto write : {writePlainBulletin, writeColourBulletin}) {
    try {
      write(settings, figures, tallies);
      ADD_FAILURE() << "no RunError";
    } catch (const RunError& error) {
      EXPECT_EQ(error.number, 76);
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

}  // namespace
}  // namespace calloscn
