// The whole program with -n: the three reports keep their bytes and their
// times, only the outputs asked for are written, and the final screen is
// the one the run would have shown with its reports.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/board.h"

namespace calloscn {
namespace {

using testing::Config;
using testing::logLine;
using testing::ProgramRun;
using testing::runProgram;
using testing::ScratchDir;

// Three calls on three dates across the turn of the year, each at its own hour and speed. The
// count 3 matters below, where the JSON tallies must say "accepted": 3.
const std::string kLog = logLine("ANNA", "09", "12-30-95", " 1", "  2400") +
                         logLine("BERT", "10", "12-31-95", " 2", "  9600") +
                         logLine("CARL", "23", "01-01-96", " 3", " 14400");

// Gives the modification time with its nanoseconds. The result of stat is not checked: st starts
// zeroed, so a report that a run had removed shows as a time of zero and fails the comparison with
// its earlier time.
struct timespec modified(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mtim;
}

TEST(NoReportsTest, OnlyTheExtraOutputsAreWritten) {
  // Both boards get the same configuration and log. Runs with the option go to kept and runs
  // without it to normal, whose results serve as the expected ones.
  ScratchDir kept, normal;
  for (const ScratchDir* dir : {&kept, &normal}) {
    dir->write("CALLOSCN.CFG", Config{}.text());
    dir->write("CALLERS.LOG", kLog);
  }
  const std::vector<std::string> reports = {"CALLOSCN.LOG", "PLAIN.BBS", "COLOUR.BBS"};
  for (const std::string& report : reports) kept.write(report, "the last run's " + report + "\r\n");
  std::vector<struct timespec> before;
  // Taken once, after the reports are written and before the first run, so both spellings of the
  // option are held to the same times.
  for (const std::string& report : reports) before.push_back(modified(kept / report));

  for (const char* option : {"-n", "--no-reports"}) {
    SCOPED_TRACE(option);
    const ProgramRun run = runProgram(kept.path(), {option, "--json", "tallies.json"});
    const ProgramRun expected = runProgram(normal.path(), {"--json", "tallies.json"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_FALSE(run.output.empty());
    EXPECT_EQ(run.output, expected.output) << "the bulletins as they would have been written";
    for (std::size_t k = 0; k < reports.size(); ++k) {
      EXPECT_EQ(kept.read(reports[k]), "the last run's " + reports[k] + "\r\n");
      // Equal bytes alone would not show a file rewritten with the same content. Both parts of the
      // time are compared, because such a rewrite may fall within the same second.
      const struct timespec now = modified(kept / reports[k]);
      EXPECT_EQ(now.tv_sec, before[k].tv_sec);
      EXPECT_EQ(now.tv_nsec, before[k].tv_nsec);
    }
    EXPECT_EQ(kept.read("tallies.json"), normal.read("tallies.json"));
  }
}

TEST(NoReportsTest, ReportPathsAreNeitherOpenedNorChecked) {
  ScratchDir dir;
  Config config;
  // Without the option, a --json file that is also a report's path is refused with status 2. Here
  // both paths must go unnoticed and the run must end with 0.
  config.plainBulletinPath = "MISSING\\PLAIN.BBS";  // a directory that does not exist
  config.colourBulletinPath = "tallies.json";       // the file --json writes
  dir.write("CALLOSCN.CFG", config.text());
  dir.write("CALLERS.LOG", kLog);
  const ProgramRun run = runProgram(dir.path(), {"-n", "--json", "tallies.json"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(dir.read("tallies.json").find("\"accepted\": 3"), std::string::npos);
  EXPECT_FALSE(dir.exists("CALLOSCN.LOG"));
}

TEST(NoReportsTest, CommandLinesThatCannotBeTaken) {
  ScratchDir dir;
  dir.write("CALLOSCN.CFG", Config{}.text());
  dir.write("CALLERS.LOG", kLog);
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  // The message gives the long name even where -n was typed, and -q does not count as an output.
  // --h is a prefix of both --help and --html, so it picks neither.
  const std::vector<Case> cases = {
      {{"-n"}, "calloscn: option '--no-reports' needs an output to write: --json, --html or --png"},
      {{"--no-reports", "-q"}, "calloscn: option '--no-reports' needs an output to write: --json, --html or --png"},
      {{"--json", "-", "--html", "-"}, "calloscn: options '--json -' and '--html -' cannot both write to standard output"},
      {{"--h"}, "calloscn: option '--h' is ambiguous; possibilities: '--help' '--html'"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = runProgram(dir.path(), c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors, c.line + "\nTry 'calloscn --help' for more information.\n");
    EXPECT_EQ(run.output, "");
  }
  // Checked once after all the runs, since they share one board: none of them got as far as
  // writing the statistics log.
  EXPECT_FALSE(dir.exists("CALLOSCN.LOG"));
}

}  // namespace
}  // namespace calloscn
