// File-system faults while the program replaces its reports: a full disk,
// a directory it may not write to, a report path that names a directory.
// Callers read the reports while the board runs, so whatever fails, every
// report is either the complete new one or still the previous one, and no
// temporary file is left beside them.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/board.h"

namespace calloscn {
namespace {

using testing::Config;
using testing::logLine;
using testing::ProgramRun;
using testing::RunConditions;
using testing::runProgramWith;
using testing::ScratchDir;
using testing::showsLine;
using testing::temporaryFiles;

const std::string kLog = logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400") +
                         logLine("SMITH, MARY", "09", "01-01-95", " 2", "  9600") +
                         logLine("PETER PAN", "23", "02-29-96", " 3", " 14400");

// The three reports by their place in the run: the statistics log first,
// then the plain and the colour bulletin.
enum Report { kStatistics, kPlain, kColour };

struct NewReports {
  std::string text[3];
};

// What a run on kLog writes when nothing fails.
const NewReports& newReports() {
  static const NewReports reports = [] {
    ScratchDir dir;
    dir.write("CALLOSCN.CFG", Config{}.text());
    dir.write("CALLERS.LOG", kLog);
    const ProgramRun run = testing::runProgram(dir.path());
    if (run.status != 0) std::abort();
    return NewReports{{dir.read("CALLOSCN.LOG"), dir.read("PLAIN.BBS"), dir.read("COLOUR.BBS")}};
  }();
  return reports;
}

// A board whose three reports are there from an earlier run.
struct Board {
  ScratchDir dir;
  Config config;
  std::string paths[3] = {"CALLOSCN.LOG", "PLAIN.BBS", "COLOUR.BBS"};
  std::string old[3] = {"statistics of last week\r\n", "plain bulletin of last week\r\n",
                        "colour bulletin of last week\r\n"};

  // Bulletins in a subdirectory of the board.
  void bulletinsIn(const std::string& sub) {
    paths[kPlain] = sub + "/PLAIN.BBS";
    paths[kColour] = sub + "/COLOUR.BBS";
    config.plainBulletinPath = paths[kPlain];
    config.colourBulletinPath = paths[kColour];
  }
  void writeAll() {
    dir.write("CALLOSCN.CFG", config.text());
    dir.write("CALLERS.LOG", kLog);
    for (int r = 0; r < 3; ++r) dir.write(paths[r], old[r]);
    // Readable by the user of an unprivileged run, whatever the umask.
    for (const char* input : {"CALLOSCN.CFG", "CALLERS.LOG"}) {
      if (chmod((dir / input).c_str(), 0644) != 0) std::abort();
    }
  }
};

struct FaultCase {
  const char* what;
  std::string bulletinDirectory;  // "" for the board's own directory
  std::function<void(Board&)> arrange;  // after the reports of last week are written
  bool unprivileged;
  rlim_t fileSizeLimit;  // 0: none
  int status;
  std::string report;  // the failure report's line
  int reportsReplaced;  // how many reports, in run order, were finished before the fault
  std::vector<int> directories;  // reports whose path names a directory
  std::string errors;  // the line on standard error
};

void makeReadOnly(const std::string& path) {
  testing::giveToRunUser(path);
  ASSERT_EQ(chmod(path.c_str(), 0555), 0);
}

void makeWritable(const std::string& path, mode_t mode) {
  testing::giveToRunUser(path);
  ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

std::vector<FaultCase> faultCases() {
  const NewReports& fresh = newReports();
  // File-size limits that let the first one or two reports through and
  // stop the next, from the sizes the reports really have.
  const rlim_t afterStatistics = fresh.text[kStatistics].size() + 1;
  const rlim_t afterPlain = std::max(fresh.text[kStatistics].size(), fresh.text[kPlain].size()) + 1;
  if (fresh.text[kPlain].size() <= afterStatistics || fresh.text[kColour].size() <= afterPlain) std::abort();

  auto boardReadOnly = [](Board& b) {
    // The old reports could be written, only the directory cannot.
    for (const std::string& p : b.paths) makeWritable(b.dir / p, 0644);
    makeReadOnly(b.dir.path());
  };
  auto bulletinDirectoryReadOnly = [](Board& b) {
    makeWritable(b.dir.path(), 0755);
    for (const std::string& p : b.paths) makeWritable(b.dir / p, 0644);
    makeReadOnly(b.dir / "BULL");
  };
  auto replaceByDirectory = [](Report r) {
    return [r](Board& b) {
      std::filesystem::remove(b.dir / b.paths[r]);
      std::filesystem::create_directory(b.dir / b.paths[r]);
    };
  };
  auto nothing = [](Board&) {};
  const std::string diskFull = "Disk full in line No line number in module CALLOSCN at address 0003:0028";
  const std::string openRefused =
      "Path/File access error in line No line number in module CALLOSCN at address 0003:0010";
  // What the line on standard error says of the reports, by how many
  // were replaced before the fault.
  const std::string kept[] = {"no report was replaced", "CALLOSCN.LOG was replaced, both bulletins kept",
                              "CALLOSCN.LOG and the plain bulletin were replaced, the colour bulletin kept"};
  // A file-size limit stops a write with "file too large", the system's
  // reason, which the failure report gives as "Disk full".
  return {
      {"disk full at the statistics log", "", nothing, false, 64, 61, diskFull, 0, {},
       "calloscn: CALLOSCN.LOG: file too large (run error 61); " + kept[0] + "\n"},
      {"disk full at the plain bulletin", "", nothing, false, afterStatistics, 61, diskFull, 1, {},
       "calloscn: PLAIN.BBS (item 4): file too large (run error 61); " + kept[1] + "\n"},
      {"disk full at the colour bulletin", "", nothing, false, afterPlain, 61, diskFull, 2, {},
       "calloscn: COLOUR.BBS (item 5): file too large (run error 61); " + kept[2] + "\n"},
      {"disk full with the bulletins in a subdirectory", "BULL", nothing, false, afterStatistics, 61,
       diskFull, 1, {}, "calloscn: BULL/PLAIN.BBS (item 4): file too large (run error 61); " + kept[1] + "\n"},
      {"board directory read-only", "", boardReadOnly, true, 0, 75, openRefused, 0, {},
       "calloscn: CALLOSCN.LOG: permission denied (run error 75); " + kept[0] + "\n"},
      {"bulletin directory read-only", "BULL", bulletinDirectoryReadOnly, true, 0, 75, openRefused, 1, {},
       "calloscn: BULL/PLAIN.BBS (item 4): permission denied (run error 75); " + kept[1] + "\n"},
      {"CALLOSCN.LOG is a directory", "", replaceByDirectory(kStatistics), false, 0, 75, openRefused, 0,
       {kStatistics}, "calloscn: CALLOSCN.LOG: a directory, not a regular file (run error 75); " + kept[0] + "\n"},
      {"plain bulletin path names a directory", "", replaceByDirectory(kPlain), false, 0, 75, openRefused, 1,
       {kPlain},
       "calloscn: PLAIN.BBS (item 4): a directory, not a regular file (run error 75); " + kept[1] + "\n"},
      {"colour bulletin path names a directory", "BULL", replaceByDirectory(kColour), false, 0, 75,
       openRefused, 2, {kColour},
       "calloscn: BULL/COLOUR.BBS (item 5): a directory, not a regular file (run error 75); " + kept[2] + "\n"},
  };
}

void runFaultCase(const FaultCase& c) {
  const NewReports& fresh = newReports();
  {
    Board board;
    if (!c.bulletinDirectory.empty()) board.bulletinsIn(c.bulletinDirectory);
    board.writeAll();
    c.arrange(board);
    RunConditions conditions;
    conditions.unprivileged = c.unprivileged;
    conditions.limits.push_back({RLIMIT_CPU, 60});
    if (c.fileSizeLimit != 0) conditions.limits.push_back({RLIMIT_FSIZE, c.fileSizeLimit});

    const ProgramRun run = runProgramWith(board.dir.path(), conditions);
    ASSERT_EQ(chmod(board.dir.path().c_str(), 0755), 0);
    if (board.dir.exists("BULL")) {
      ASSERT_EQ(chmod((board.dir / "BULL").c_str(), 0755), 0);
    }

    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.output << run.errors;
    EXPECT_EQ(run.errors, c.errors) << c.what;
    EXPECT_TRUE(showsLine(run, c.report)) << c.what << ": expected \"" << c.report << "\" on\n" << run.output;
    for (int r = 0; r < 3; ++r) {
      const std::string path = board.dir / board.paths[r];
      if (std::find(c.directories.begin(), c.directories.end(), r) != c.directories.end()) {
        EXPECT_TRUE(std::filesystem::is_directory(path) && std::filesystem::is_empty(path))
            << c.what << ": " << board.paths[r] << " stays an empty directory";
      } else if (r < c.reportsReplaced) {
        EXPECT_EQ(board.dir.read(board.paths[r]), fresh.text[r]) << c.what << ": " << board.paths[r] << " is new";
      } else {
        EXPECT_EQ(board.dir.read(board.paths[r]), board.old[r]) << c.what << ": " << board.paths[r] << " unchanged";
      }
    }
    EXPECT_EQ(temporaryFiles(board.dir), std::vector<std::string>{}) << c.what;
  }
}

TEST(ReportFaultsTest, DiskFullOrDirectoryInTheWayEndsTheRunAndKeepsEveryReportWhole) {
  for (const FaultCase& c : faultCases()) {
    if (!c.unprivileged) runFaultCase(c);
  }
}

// Root may write anywhere, so these run the program as an ordinary user.
TEST(ReportFaultsTest, ReadOnlyDirectoryEndsTheRunAndKeepsEveryReportWhole) {
  if (!testing::canRunUnprivileged())
    GTEST_SKIP() << "cannot run the program as an unprivileged user here (changing the user is not allowed, "
                    "or the build directory is closed to other users), so write permissions do not apply";
  for (const FaultCase& c : faultCases()) {
    if (c.unprivileged) runFaultCase(c);
  }
}

}  // namespace
}  // namespace calloscn
