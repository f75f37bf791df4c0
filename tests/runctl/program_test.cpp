// The whole program run in scratch boards, with standard output captured:
// exit statuses, the final screen, and which report files exist.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "support/board.h"

namespace calloscn {
namespace {

using testing::Config;
using testing::logLine;
using testing::ProgramRun;
using testing::runProgram;
using testing::ScratchDir;
using testing::screenLines;

// Row numbers start at 1, as on a screen, so r must be at least 1: a 0 would wrap to a huge index.
// A row past the last line comes back as an empty string, which means that a check for "" alone
// cannot tell an empty row from a screen that ended earlier.
std::string row(const ProgramRun& run, int r) {
  const auto lines = screenLines(run.output);
  return r <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(r - 1)] : std::string();
}

const std::string kLog = logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400") +
                         logLine("SMITH, MARY", "09", "01-01-95", " 2", "  9600") +
                         logLine("PETER PAN", "23", "02-29-96", " 3", " 31200");

// The log is stored as CALLERS.LOG whatever the configuration says. A test for a missing log
// therefore changes callerLogPath and leaves the file in place, which shows that the program
// follows the configured path and does not fall back to the usual name.
void writeBoard(const ScratchDir& dir, const Config& config, const std::string& log = kLog) {
  dir.write("CALLOSCN.CFG", config.text());
  dir.write("CALLERS.LOG", log);
}

TEST(ProgramTest, NormalRunWritesThreeReportsAndEndsWithTheColourBulletin) {
  ScratchDir dir;
  writeBoard(dir, Config{});
  const ProgramRun run = runProgram(dir.path());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(dir.exists("CALLOSCN.LOG"));
  EXPECT_TRUE(dir.exists("PLAIN.BBS"));
  EXPECT_TRUE(dir.exists("COLOUR.BBS"));
  // The colour bulletin as the command processor showed it: the empty
  // lead-in line, then the top border.
  EXPECT_EQ(row(run, 1), "");
  // The row is searched rather than compared whole because the title sits between border
  // characters; the exact bytes of that border are checked by the colour test further down.
  EXPECT_NE(row(run, 2).find("Bars indicate number of calls at hour"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Harbour Light Time useage from: 2  Calls reflected in this log"), std::string::npos);
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "no escape sequence without a terminal";
}

// One way to make a run stop after the title, with the exit status expected and the reports that
// must already be there. The fields are filled by position in stopCases, so their order matters.
struct StopCase {
  const char* what;
  Config config;
  std::string log;
  int status;
  std::vector<std::string> present;  // report files written before the stop
};

// Each case departs from a working board in one respect, so the status can be put down to that
// change. The lists of present reports also fix the order of work: the log is checked first, then
// CALLOSCN.LOG, the plain bulletin and the colour bulletin are written in turn, and a bad path
// stops the run at its own place in that order.
std::vector<StopCase> stopCases() {
  std::vector<StopCase> cases;
  Config missingLog;
  missingLog.callerLogPath = "NOSUCH.LOG";
  cases.push_back({"missing caller log", missingLog, kLog, 53, {}});
  Config missingLogDir;
  // A file missing from an existing directory ends with 53, a missing directory with 76, so
  // NOSUCH.LOG and NODIR\CALLERS.LOG must stay separate cases. The backslash has to be taken as a
  // directory separator here; read as part of a plain file name, it would lead to 53.
  missingLogDir.callerLogPath = "NODIR\\CALLERS.LOG";
  cases.push_back({"caller log in a missing directory", missingLogDir, kLog, 76, {}});
  Config missingPlainDir;
  missingPlainDir.plainBulletinPath = "NODIR\\PLAIN.BBS";
  cases.push_back({"plain bulletin in a missing directory", missingPlainDir, kLog, 76, {"CALLOSCN.LOG"}});
  Config missingColourDir;
  // A forward slash on purpose, where the cases above use a backslash: both separators must lead
  // to the same status 76.
  missingColourDir.colourBulletinPath = "NODIR/COLOUR.BBS";
  cases.push_back({"colour bulletin in a missing directory", missingColourDir, kLog, 76, {"CALLOSCN.LOG", "PLAIN.BBS"}});
  Config leadIn7;
  leadIn7.leadInChoice = "7";
  cases.push_back({"lead-in choice 7", leadIn7, kLog, 20, {}});
  Config closing2;
  closing2.closingChoice = "2";
  cases.push_back({"closing choice 2", closing2, kLog, 20, {}});
  // The bad entry comes after three good ones and has a valid node and hour, so nothing but its
  // date can stop the run. No report is expected, although three entries were read before it: the
  // log must be accepted to its end before the first file is written.
  cases.push_back({"month 00 on an accepted entry", Config{},
                   kLog + logLine("BAD DATE", "10", "00-12-95", " 1", "  2400"), 20, {}});
  cases.push_back({"day 32 on an accepted entry", Config{}, kLog + logLine("BAD DATE", "10", "01-32-95", " 1", "  2400"),
                   20, {}});
  return cases;
}

// Runs each stop case on a fresh board and checks the fixed layout of the stop screen. Only the
// number in row 11 varies between cases; the explanation in rows 13 and 14 is the same even for a
// bad date in the log.
TEST(ProgramTest, ConfigurationAndPathStopScreen) {
  for (const StopCase& c : stopCases()) {
    ScratchDir dir;
    writeBoard(dir, c.config, c.log);
    const ProgramRun run = runProgram(dir.path());
    EXPECT_EQ(run.status, c.status) << c.what;
    const std::string number = std::to_string(c.status);
    EXPECT_EQ(row(run, 10), std::string(24, ' ') + "*** ERROR IN CALLOSCN.CFG! ***") << c.what;
    EXPECT_EQ(row(run, 11), std::string(24, ' ') + ">>> PROGRAM ERRORLEVEL: " + number + " <<<") << c.what;
    EXPECT_EQ(row(run, 13), std::string(10, ' ') + "ERROR WAS CAUSED BY EITHER INCORRECT INPUT FILE PATHS & OR");
    EXPECT_EQ(row(run, 14), std::string(10, ' ') + "NAME OR OUTPUT FILE PATHS & OR NAMES, RECHECK CALLOSCN.CFG");
    // Exactly 14 lines means that nothing follows the explanation: a bulletin or a further message
    // after the stop would make the count larger.
    EXPECT_EQ(screenLines(run.output).size(), 14u) << c.what << "\n" << run.output;
    for (const char* report : {"CALLOSCN.LOG", "PLAIN.BBS", "COLOUR.BBS"}) {
      // Checked in both directions: a report that should have been written before the stop must
      // exist, and one that comes after it must not.
      const bool expected = std::find(c.present.begin(), c.present.end(), report) != c.present.end();
      EXPECT_EQ(dir.exists(report), expected) << c.what << ": " << report;
    }
  }
}

// The default configuration allows four nodes, so an entry for node 5 is the smallest that goes
// over. This stop has a screen of its own: status 1, a different explanation, and no errorlevel
// row.
TEST(ProgramTest, NodeStopScreen) {
  ScratchDir dir;
  writeBoard(dir, Config{}, kLog + logLine("NODE FIVE", "10", "01-02-95", " 5", " 31200"));
  const ProgramRun run = runProgram(dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(row(run, 10), std::string(24, ' ') + "*** ERROR IN CALLOSCN.CFG! ***");
  // An empty result could also mean that the output ended early, but rows 13 and 14 below must
  // hold text, so row 11 is known to be on the screen and blank.
  EXPECT_EQ(row(run, 11), "");
  EXPECT_EQ(row(run, 13), std::string(8, ' ') + "ERROR CAUSED BY INCORRECT NUMBER OF NODES, EITHER IN ACTUAL LOG");
  EXPECT_EQ(row(run, 14), std::string(8, ' ') + "OR IN CALLOSCN.CFG, PLEASE RAISE NUMBER OF TOTAL NODES IN .CFG!");
  EXPECT_FALSE(dir.exists("CALLOSCN.LOG"));
}

// Before the title the screen was never cleared: the failure report is the
// whole output, as plain lines.
TEST(ProgramTest, FailureReportBeforeTheTitle) {
  // An empty config text means that no file is written at all, not that an empty one is. The last
  // case holds just three items, yet it must end with 6 and not 62: the third item, 99999, is
  // above 32767, and that is found while reading, before the shortage of items. The second case
  // has 23 complete lines, one short of the 24 needed.
  struct {
    const char* what;
    std::string config;
    int status;
    const char* report;
    std::string errors;  // "{board}" stands for the board's directory
  } const cases[] = {
      {"no configuration file", "", 53,
       "File not found in line No line number in module CALLOSCN at address 0002:0010",
       "calloscn: CALLOSCN.CFG: no such file in {board} (run error 53)\n"},
      {"23 items", "A\r\nB\r\n1\r\nC\r\nD\r\n1\r\n0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n",
       62, "Input past end of file in line No line number in module CALLOSCN at address 0002:0028",
       "calloscn: CALLOSCN.CFG: 23 items, 24 needed (run error 62)\n"},
      {"a node count beyond 16 bits", "A\r\nB\r\n99999\r\n", 6,
       "Overflow in line No line number in module CALLOSCN at address 0002:0028",
       "calloscn: CALLOSCN.CFG item 3: \"99999\" is out of range -32768 to 32767 (run error 6)\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    if (!c.config.empty()) dir.write("CALLOSCN.CFG", c.config);
    const ProgramRun run = runProgram(dir.path());
    EXPECT_EQ(run.status, c.status) << c.what;
    // The whole output is compared: one empty line, the report, a line end and nothing else. A
    // title or a cleared screen before the report would make it fail.
    EXPECT_EQ(run.output, "\n" + std::string(c.report) + "\n") << c.what;
    std::string errors = c.errors;
    // The scratch directory gets its path only inside the loop, so the table holds a marker and
    // the real path is put in here. The 7 is the length of "{board}"; renaming the marker means
    // changing that number, here and in the verbose test that does the same.
    if (const std::size_t at = errors.find("{board}"); at != std::string::npos) errors.replace(at, 7, dir.path());
    EXPECT_EQ(run.errors, errors) << c.what;
    // No file is written; a board's lock file is made only beside its
    // configuration.
    const std::vector<std::string> expected =
        c.config.empty() ? std::vector<std::string>{} : std::vector<std::string>{"CALLOSCN.CFG", "CALLOSCN.LCK"};
    // The complete list of names is compared, so an unexpected file fails the test as surely as a
    // missing one. With no configuration even the lock file must be absent, so a run started in
    // the wrong directory leaves no trace there.
    EXPECT_EQ(dir.names(), expected) << c.what;
  }
}

// The names contain what a shell would take as commands. If a bulletin path were ever handed to a
// shell, touch would create a file called pwned. The first two names are legal and must turn up as
// files spelled exactly so; the third holds a semicolon and must be refused with 64.
TEST(ProgramTest, ShellSyntaxInBulletinPathsIsOnlyAName) {
  for (const char* name : {"$(touch pwned)", "x&touch pwned", "a;b`touch pwned`"}) {
    ScratchDir dir;
    Config config;
    config.plainBulletinPath = name;
    // The suffix keeps the two bulletins apart. With the same name for both, the second would
    // overwrite the first and the two existence checks would prove no more than one.
    config.colourBulletinPath = std::string(name) + ".ans";
    writeBoard(dir, config);
    const ProgramRun run = runProgram(dir.path());
    if (std::string(name).find(';') != std::string::npos) {
      EXPECT_EQ(run.status, 64) << "a ; is a forbidden character: error 64 goes to the failure report";
      EXPECT_TRUE(testing::showsLine(
          run, "Bad file name in line No line number in module CALLOSCN at address 0003:0010"))
          << run.output;
    } else {
      EXPECT_EQ(run.status, 0) << name;
      EXPECT_TRUE(dir.exists(name)) << name;
      EXPECT_TRUE(dir.exists(std::string(name) + ".ans")) << name;
      EXPECT_NE(run.output.find("Bars indicate"), std::string::npos) << "the bulletin was shown";
    }
    EXPECT_FALSE(dir.exists("pwned")) << name;
    // The relative path is looked up in the test's own working directory, since a command could
    // also have run there and not on the board. A file called pwned left there by something else
    // would fail the test too.
    EXPECT_FALSE(std::filesystem::exists("pwned")) << name;
  }
}

// Each colour choice of the configuration gives its ANSI sequence in the
// colour bulletin; 0 and 15 give none. The title's choice is varied with
// every other role at 0, so the title row carries the only sequence besides
// the reset at the end.
TEST(ProgramTest, ColourChoicesGiveTheirSequencesInTheColourBulletin) {
  // The choices are not ANSI colour numbers but positions in this table: 3 gives 34 (blue) and 5
  // gives 31 (red). From 1 to 14 they go in pairs, first with attribute 0 and then with 1, the
  // bright form of the same colour.
  const struct {
    const char* choice;
    std::string sequence;
  } cases[] = {
      {"0", ""},           {"1", "\x1b[0;37m"},  {"2", "\x1b[1;37m"},  {"3", "\x1b[0;34m"},
      {"4", "\x1b[1;34m"},  {"5", "\x1b[0;31m"},  {"6", "\x1b[1;31m"},  {"7", "\x1b[0;32m"},
      {"8", "\x1b[1;32m"},  {"9", "\x1b[0;33m"},  {"10", "\x1b[1;33m"}, {"11", "\x1b[0;36m"},
      {"12", "\x1b[1;36m"}, {"13", "\x1b[0;35m"}, {"14", "\x1b[1;35m"}, {"15", ""},
  };
  // Code page 437's horizontal line, 17 times on both sides of the title. With the indent of 4,
  // the two corners and the title of 39 characters including its spaces, the row is 4 + 1 + 17 +
  // 39 + 17 + 1 = 79 columns wide; the colour sequence adds bytes but no columns.
  const std::string rule(17, '\xc4');
  for (const auto& c : cases) {
    ScratchDir dir;
    Config config;
    // The title's role comes first among the nine. The eight zeros matter: a sequence from another
    // role would spoil the count of escape characters below.
    config.colourChoices = {c.choice, "0", "0", "0", "0", "0", "0", "0", "0"};
    writeBoard(dir, config);
    const ProgramRun run = runProgram(dir.path());
    EXPECT_EQ(run.status, 0) << c.choice;
    const std::string colour = dir.read("COLOUR.BBS");
    const std::string top =
        "\r\n    \xda" + rule + c.sequence + " Bars indicate number of calls at hour " + rule + "\xbf\r\n";
    // Comparing from the first byte fixes the empty lead-in line and the place of the sequence,
    // which comes after the left rule and before the title's leading space.
    EXPECT_EQ(colour.substr(0, top.size()), top) << c.choice;
    // One escape belongs to the reset at the end and a second to the title, when its choice has a
    // sequence. The count is needed for choice 1, whose sequence is the same as the reset: finding
    // it in the file would not show which of the two it was.
    EXPECT_EQ(std::count(colour.begin(), colour.end(), '\x1b'), c.sequence.empty() ? 1 : 2) << c.choice;
    EXPECT_TRUE(colour.ends_with("\x1b[0;37m\r\n")) << c.choice;
  }
}

// A log whose lines are no caller entries is a valid, empty result and not an error: the run ends
// with 0 and the reports show zeros. The second line has commas and ordinary words, so that loose
// matching of text would be noticed.
TEST(ProgramTest, LogWithoutMarkersWritesZeroCounts) {
  ScratchDir dir;
  writeBoard(dir, Config{}, "no callers\r\njust noise, and commas\r\n");
  const ProgramRun run = runProgram(dir.path());
  EXPECT_EQ(run.status, 0);
  const std::string log = dir.read("CALLOSCN.LOG");
  // 23 is the length of the expected line with its CR LF, so this checks that the 300 baud count
  // opens the log. The two searches below ask only that their lines are somewhere in it.
  EXPECT_EQ(log.substr(0, 23), " 300  baud calls : 0 \r\n");
  EXPECT_NE(log.find("Calls on Sunday : 0 \r\n"), std::string::npos);
  EXPECT_NE(log.find("11:00 to 12:00 AM : 0 \r\n"), std::string::npos);
}

}  // namespace
}  // namespace calloscn

namespace calloscn {
namespace {

// What --help prints.
const std::string kUsage =
    "Usage: calloscn [-nqv] [-C DIR] [--log=FILE]... [--since=DATE] [--until=DATE]\n"
    "                [--skip-bad] [--json=FILE] [--html=FILE] [--png=DIR]\n"
    "                [--threads=N] [--wait=SECONDS]\n"
    "       calloscn [-nqv] [-C DIR] [--log=FILE]... --days=N [--skip-bad]\n"
    "                [--json=FILE] [--html=FILE] [--png=DIR] [--threads=N]\n"
    "                [--wait=SECONDS]\n"
    "       calloscn --help | --version\n"
    "\n"
    "Caller statistics for a bulletin-board system. Run it in the board's directory,\n"
    "or name that directory with -C: it reads CALLOSCN.CFG there, scans the caller\n"
    "log named in it, counts the calls by hour, weekday and connection speed, and\n"
    "writes\n"
    "\n"
    "  CALLOSCN.LOG        the statistics log, in the board's directory\n"
    "  plain bulletin      a bar graph in code page 437 box characters\n"
    "  colour bulletin     the same with ANSI colour\n"
    "\n"
    "at the paths the configuration names, then shows both bulletins.\n"
    "\n"
    "Options:\n"
    "  -C DIR, --directory=DIR\n"
    "           change to DIR first and run there, as if started in it; each\n"
    "           further -C is taken from the one before\n"
    "  -n, --no-reports\n"
    "           replace neither CALLOSCN.LOG nor the bulletins, nor look at their\n"
    "           paths: write only the files of --json, --html and --png (one is\n"
    "           needed), and show the bulletins as they would have been written\n"
    "  -q, --quiet\n"
    "           write nothing to standard output, on a terminal too, and wait for\n"
    "           no key; the files, the exit status and the lines on standard\n"
    "           error are those of a run without it\n"
    "  -v, --verbose\n"
    "           when the whole caller log was read, tell at the end, on standard\n"
    "           error and below the final screen, what the run saw: the caller\n"
    "           entries read; of those, the ones outside the date window and the\n"
    "           ones left out as bad (only with those options), the ones counted\n"
    "           by hour, counted at a configured speed, with an hour outside 0-23,\n"
    "           and with no speed; the earliest and the latest real date\n"
    "           (YYYY-MM-DD) among all entries whose date is digits; every speed\n"
    "           that no slot holds, with its entries, most first; and a bulletin\n"
    "           summary line wider than 79 columns, with how much to shorten item\n"
    "           1, the board's name\n"
    "  --log=FILE\n"
    "           read the caller log FILE instead of the one CALLOSCN.CFG names;\n"
    "           given again, read the logs in the order given and count them\n"
    "           together. FILE is found from the board's directory; a FILE of -\n"
    "           reads standard input (once, and not from a terminal). A log\n"
    "           compressed with gzip, bzip2, xz or zstd is read decompressed, and\n"
    "           each file in a ZIP or LHA archive as a log of its own, for the\n"
    "           configured log too\n"
    "  --since=DATE\n"
    "           count only the entries dated DATE (YYYY-MM-DD) or later\n"
    "  --until=DATE\n"
    "           count only the entries dated DATE or earlier\n"
    "  --days=N\n"
    "           count only the entries of the last N days, today (local time)\n"
    "           among them; not with --since or --until. With a window, an entry\n"
    "           dated outside it, or with a date that is no real day, is read and\n"
    "           checked as any other but counted by nothing\n"
    "  --skip-bad\n"
    "           leave out, instead of stopping the run at it, an entry with a node\n"
    "           above item 3 or a counted entry dated with a month below 1 or a\n"
    "           day above 31; they are listed at the end on standard error, with\n"
    "           their line numbers (the first 20, then how many more)\n"
    "  --json=FILE\n"
    "           also write the counts and totals as JSON to FILE, for other tools\n"
    "           (the layout is in the manual page); FILE is found from the board's\n"
    "           directory, as the bulletins' paths are; a FILE of - writes them\n"
    "           to standard output instead, for a tool such as jq, and implies -q\n"
    "  --html=FILE\n"
    "           also write the board's web page to FILE: one HTML file that shows\n"
    "           the colour bulletin as callers see it, and the calls by hour,\n"
    "           weekday, weekday and hour, speed, month and node, each as a chart\n"
    "           and a table; FILE is found from the board's directory; a FILE of -\n"
    "           writes the page to standard output instead and implies -q (not\n"
    "           with --json -)\n"
    "  --png=DIR\n"
    "           also write a PNG picture of each bulletin into the directory DIR,\n"
    "           which must exist, as a caller's 80-column ANSI screen shows it,\n"
    "           named after the bulletin's file (STATPLN.BBS gives STATPLN.png)\n"
    "  --threads=N\n"
    "           scan the caller log with at most N threads (1: with one reader from\n"
    "           start to end); by default a log of 4 MiB or more is shared among\n"
    "           all the processors the run may use. The outcome is the same\n"
    "  --wait=SECONDS\n"
    "           while another run holds the board's lock (CALLOSCN.LCK), wait for\n"
    "           it at most SECONDS (300 by default; 0: not at all), then end with\n"
    "           status 75, nothing written\n"
    "  -h, --help\n"
    "           print this text\n"
    "  --version\n"
    "           print the program's version\n"
    "\n"
    "Exit status:\n"
    "  0        the run completed\n"
    "  1        a caller entry names a node above the configured number of nodes\n"
    "  2        the command line was wrong, or -C could not change to DIR (nothing\n"
    "           was read or written)\n"
    "  20       a bad code choice or a bad date in the caller log\n"
    "  53, 76   the caller log, or a directory of a configured path or of --json's\n"
    "           FILE or --png's DIR, does not exist\n"
    "  other    the number of the run error that the failure report names\n";

// A command line refused: the one line of what is wrong, then the hint.
std::string refused(const std::string& complaint) {
  // The complaint is passed without the program's name and without a line end; both are added
  // here. Refusals compare standard error as a whole, so a change to the hint is made in this one
  // place.
  return "calloscn: " + complaint + "\nTry 'calloscn --help' for more information.\n";
}

// Command lines that do not run: each is answered, or refused with a line
// and the hint and status 2, and no file is touched. -C is only carried
// out once the whole command line has been read.
TEST(ProgramTest, CommandLineArguments) {
  // Several rows fix which complaint wins when more than one applies. "--help more" is refused for
  // the extra argument, not because --help is answered only alone, and "--version -h" names the
  // option that came first. An abbreviation is accepted when one option fits: --vers means
  // --version, while --ver also fits --verbose and is refused. An abbreviated option is named in
  // full in later complaints, so --js is reported as --json.
  struct {
    // Must hold at least one argument, since the first serves as the label in failure messages.
    // The row with {""} passes one empty argument, which is different from passing none.
    std::vector<std::string> args;
    int status;
    std::string output;
    std::string errors;
  } const cases[] = {
      {{"--help"}, 0, kUsage, ""},
      {{"-h"}, 0, kUsage, ""},
      {{"--he"}, 0, kUsage, ""},
      {{"--version"}, 0, "calloscn 1.0.0\n", ""},
      {{"--vers"}, 0, "calloscn 1.0.0\n", ""},
      {{"CALLERS.LOG"}, 2, "", refused("unexpected argument 'CALLERS.LOG'")},
      {{""}, 2, "", refused("unexpected argument ''")},
      {{"-"}, 2, "", refused("unexpected argument '-'")},
      {{"-v", "extra"}, 2, "", refused("unexpected argument 'extra'")},
      {{"-C", ".", "extra"}, 2, "", refused("unexpected argument 'extra'")},
      {{"--", "-v"}, 2, "", refused("unexpected argument '-v'")},
      {{"--help", "more"}, 2, "", refused("unexpected argument 'more'")},
      {{"-x"}, 2, "", refused("invalid option -- 'x'")},
      {{"-vx"}, 2, "", refused("invalid option -- 'x'")},
      {{"-V"}, 2, "", refused("invalid option -- 'V'")},
      // getopt_long names an option letter by its first byte alone.
      {{"-\xc3\xa9"}, 2, "", refused("invalid option -- '\xc3'")},
      {{"--frobnicate"}, 2, "", refused("unrecognized option '--frobnicate'")},
      {{"--frob=1"}, 2, "", refused("unrecognized option '--frob=1'")},
      // An empty name abbreviates every option.
      {{"--=x"}, 2, "", refused("option '--=x' is ambiguous; possibilities: '--days' '--directory' '--help' '--html' "
                                "'--json' '--log' '--no-reports' '--png' '--quiet' '--since' '--skip-bad' '--threads' "
                                "'--until' '--verbose' '--version' '--wait'")},
      {{"--ver"}, 2, "", refused("option '--ver' is ambiguous; possibilities: '--verbose' '--version'")},
      {{"--d", "3"}, 2, "", refused("option '--d' is ambiguous; possibilities: '--days' '--directory'")},
      {{"--s", "2000-01-01"}, 2, "", refused("option '--s' is ambiguous; possibilities: '--since' '--skip-bad'")},
      {{"--help", "--skip-bad"}, 2, "", refused("'--help' is answered only alone")},
      {{"--verbose=yes"}, 2, "", refused("option '--verbose' doesn't allow an argument")},
      {{"--help=me"}, 2, "", refused("option '--help' doesn't allow an argument")},
      {{"-C"}, 2, "", refused("option requires an argument -- 'C'")},
      {{"-vC"}, 2, "", refused("option requires an argument -- 'C'")},
      {{"--directory"}, 2, "", refused("option '--directory' requires an argument")},
      {{"--json"}, 2, "", refused("option '--json' requires an argument")},
      {{"-v", "--json"}, 2, "", refused("option '--json' requires an argument")},
      {{"--js"}, 2, "", refused("option '--json' requires an argument")},
      {{"--json="}, 2, "", refused("option '--json' needs a file name")},
      {{"--json", ""}, 2, "", refused("option '--json' needs a file name")},
      {{"--json", "OUT.JSON", "extra"}, 2, "", refused("unexpected argument 'extra'")},
      {{"--json", "OUT.JSON", "--help"}, 2, "", refused("'--help' is answered only alone")},
      {{"--png"}, 2, "", refused("option '--png' requires an argument")},
      {{"--p"}, 2, "", refused("option '--png' requires an argument")},
      {{"--png="}, 2, "", refused("option '--png' needs a directory")},
      {{"--png", "", "-v"}, 2, "", refused("option '--png' needs a directory")},
      {{"--png=.", "-x"}, 2, "", refused("invalid option -- 'x'")},
      {{"--pngs=."}, 2, "", refused("unrecognized option '--pngs=.'")},
      {{"--threads"}, 2, "", refused("option '--threads' requires an argument")},
      {{"--threads=0"}, 2, "", refused("option '--threads' takes a whole number of threads, 1 or more, not '0'")},
      {{"--th", "-2"}, 2, "", refused("option '--threads' takes a whole number of threads, 1 or more, not '-2'")},
      {{"--threads", "two"}, 2, "", refused("option '--threads' takes a whole number of threads, 1 or more, not 'two'")},
      {{"--threads="}, 2, "", refused("option '--threads' takes a whole number of threads, 1 or more, not ''")},
      {{"--threads=4", "--help"}, 2, "", refused("'--help' is answered only alone")},
      {{"--wait"}, 2, "", refused("option '--wait' requires an argument")},
      {{"--wait=-1"}, 2, "", refused("option '--wait' takes a whole number of seconds, 0 or more, not '-1'")},
      {{"--wa", "+5"}, 2, "", refused("option '--wait' takes a whole number of seconds, 0 or more, not '+5'")},
      {{"--wait", "soon"}, 2, "", refused("option '--wait' takes a whole number of seconds, 0 or more, not 'soon'")},
      {{"--wait=1.5"}, 2, "", refused("option '--wait' takes a whole number of seconds, 0 or more, not '1.5'")},
      {{"--wait="}, 2, "", refused("option '--wait' takes a whole number of seconds, 0 or more, not ''")},
      {{"--wait=0", "--version"}, 2, "", refused("'--version' is answered only alone")},
      {{"-C", "/nonexistent", "-x"}, 2, "", refused("invalid option -- 'x'")},
      {{"--version", "-h"}, 2, "", refused("'--version' is answered only alone")},
      {{"-v", "--help"}, 2, "", refused("'--help' is answered only alone")},
      {{"-vh"}, 2, "", refused("'-h' is answered only alone")},
      {{"--help", "--help"}, 2, "", refused("'--help' is answered only alone")},
  };
  for (const auto& c : cases) {
    testing::ScratchDir dir;
    dir.write("CALLOSCN.CFG", testing::Config{}.text());
    // The board is complete and its log valid, so a command line wrongly accepted would go on to
    // write reports, and the comparison of names at the end of the loop would show them.
    dir.write("CALLERS.LOG", testing::logLine("A", "01", "01-01-95", " 1", "  2400"));
    const auto before = dir.names();
    const testing::ProgramRun run = testing::runProgram(dir.path(), c.args);
    EXPECT_EQ(run.status, c.status) << c.args[0];
    EXPECT_EQ(run.output, c.output) << c.args[0];
    EXPECT_EQ(run.errors, c.errors) << c.args[0];
    EXPECT_EQ(dir.names(), before) << "no file touched for " << c.args[0];
  }
}

// -C: a run from another directory is the run inside the board's, and
// writes nothing where it was started.
TEST(ProgramTest, DirectoryOptionRunsTheBoardFromElsewhere) {
  // This board is run from the inside, without -C, and gives the output and reports that the runs
  // from elsewhere are measured against. A second board with the same contents is then used for
  // those runs, so the reference files are not overwritten.
  testing::ScratchDir inside;
  inside.write("board/CALLOSCN.CFG", testing::Config{}.text());
  inside.write("board/CALLERS.LOG", kLog);
  const testing::ProgramRun there = testing::runProgram(inside / "board");
  // Fatal, because everything below is compared with this run: two runs failing alike would
  // otherwise look like agreement.
  ASSERT_EQ(there.status, 0);
  EXPECT_NE(there.output.find("Harbour Light Time useage from: 2  Calls reflected in this log"), std::string::npos);
  const std::string reports[] = {"CALLOSCN.LOG", "PLAIN.BBS", "COLOUR.BBS"};

  testing::ScratchDir parent;
  parent.write("board/CALLOSCN.CFG", testing::Config{}.text());
  parent.write("board/CALLERS.LOG", kLog);
  const std::string board = parent / "board";
  // The value may be joined to the option or stand apart, and --dir is short for --directory. In
  // the last row board/.. leads back to the parent, from which ./board/ is then found; taken from
  // the starting directory it would not exist.
  const std::vector<std::vector<std::string>> commandLines = {
      {"-C", board},
      {"-C" + board},
      {"--directory", board},
      {"--directory=" + board},
      {"--dir=" + board},
      {"-C", parent.path(), "-C", "board"},  // each taken from the one before
      {"-C", board + "/..", "--directory", "./board/"},
  };
  for (const auto& args : commandLines) {
    testing::ScratchDir elsewhere;
    // The board is shared by all the command lines, so the reports of the previous round are
    // removed first. Otherwise a run that wrote nothing would pass on files left behind. In the
    // first round there is nothing to remove, which std::filesystem::remove does not treat as an
    // error.
    for (const std::string& r : reports) std::filesystem::remove(parent / ("board/" + r));
    const testing::ProgramRun run = testing::runProgram(elsewhere.path(), args);
    EXPECT_EQ(run.status, 0) << args[0];
    EXPECT_EQ(run.output, there.output) << args[0];
    EXPECT_EQ(run.errors, "") << args[0];
    for (const std::string& r : reports) EXPECT_EQ(parent.read("board/" + r), inside.read("board/" + r)) << r;
    // The list must be empty, so a lock file left in the starting directory would fail the test
    // just as a report would.
    EXPECT_EQ(elsewhere.names(), std::vector<std::string>{}) << "nothing written where the run started";
  }
}

// -C to a directory the run cannot use: one line that says why, status 2,
// and no file read or written, neither there nor where the run started.
struct DirectoryFailure {
  const char* what;
  const char* target;        // under the scratch directory
  // A plain function pointer, so the lambdas in the table cannot capture anything; what they need
  // comes through dir. It runs before the program does and may leave the target without
  // permissions, which runDirectoryFailure puts back.
  void (*make)(const testing::ScratchDir& dir);
  bool unprivileged;         // permissions must apply
  const char* reason;
};

// The subdirectory is joined with a slash, so "." puts the board into the scratch directory
// itself.
void writeBoardIn(const testing::ScratchDir& dir, const std::string& sub) {
  dir.write(sub + "/CALLOSCN.CFG", testing::Config{}.text());
  dir.write(sub + "/CALLERS.LOG", kLog);
}

// The unprivileged flag divides this table between two tests: the first runs the rows without it,
// the second those with it. The reasons are the system's own error texts, compared word for word.
const DirectoryFailure kDirectoryFailures[] = {
    {"a missing directory", "nosuch", [](const testing::ScratchDir&) {}, false, "No such file or directory"},
    {"a missing directory on the way", "nosuch/board", [](const testing::ScratchDir&) {}, false,
     "No such file or directory"},
    {"a file", "CALLOSCN.CFG", [](const testing::ScratchDir& d) { d.write("CALLOSCN.CFG", testing::Config{}.text()); },
     false, "Not a directory"},
    {"a directory nobody may enter or read", "board",
     [](const testing::ScratchDir& d) {
       writeBoardIn(d, "board");
       // An ASSERT returns from the function it stands in, here just the lambda. A failed chmod is
       // reported, but the caller still goes on to run the program.
       ASSERT_EQ(chmod((d / "board").c_str(), 0), 0);
     },
     true, "Permission denied"},
    {"a directory that may be entered but not read", "board",
     [](const testing::ScratchDir& d) {
       writeBoardIn(d, "board");
       // The directory must belong to the user the program runs as, because the modes below set
       // owner bits only. For another user they would grant nothing, and the case would be the
       // same as mode 0 above.
       testing::giveToRunUser(d / "board");
       // Mode 0300 gives the owner write and search but no read. Changing into a directory needs
       // only the search bit, so the refusal expected here must come from the missing read
       // permission.
       ASSERT_EQ(chmod((d / "board").c_str(), 0300), 0);
     },
     true, "Permission denied"},
    {"a directory that may be read but not entered", "board",
     [](const testing::ScratchDir& d) {
       writeBoardIn(d, "board");
       testing::giveToRunUser(d / "board");
       // Mode 0600 is the reverse: the owner could list the directory but lacks the search bit, so
       // changing into it fails.
       ASSERT_EQ(chmod((d / "board").c_str(), 0600), 0);
     },
     true, "Permission denied"},
};

// Sets up the target and a separate starting directory, runs the program with -C and checks that
// neither was used. The ASSERTs leave this helper only, so a row that fails early does not keep
// the calling loop from trying the next.
void runDirectoryFailure(const DirectoryFailure& c) {
  testing::ScratchDir dir;
  // Opens the path above the target to the ordinary user. If the scratch directory itself were
  // closed, the same "Permission denied" would come from there and the target's mode would not be
  // tested.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  c.make(dir);
  testing::ScratchDir elsewhere;
  // The starting directory is writable for everyone, so finding no new file there means that the
  // program did not try, not that it was prevented.
  ASSERT_EQ(chmod(elsewhere.path().c_str(), 0777), 0);
  writeBoardIn(elsewhere, ".");  // a board where the run starts must not be run either
  const std::vector<std::string> elsewhereBefore = elsewhere.names();
  const std::string target = dir / c.target;
  testing::RunConditions conditions;
  conditions.unprivileged = c.unprivileged;
  // With -v, a run that got as far as the log would add its summary to standard error, and the
  // exact comparison below would catch it.
  conditions.args = {"-v", "-C", target};
  const testing::ProgramRun run = testing::runProgramWith(elsewhere.path(), conditions);
  // Gives the permissions back so that dir.names() can look inside and the directory can be
  // removed later. Some rows have no board directory: there chmod fails and exists is false, so
  // the two sides still agree. Where it exists, chmod must succeed.
  ASSERT_EQ(chmod((dir / "board").c_str(), 0755) == 0, std::filesystem::exists(dir / "board"));
  EXPECT_EQ(run.status, 2) << c.what;
  EXPECT_EQ(run.output, "") << c.what;
  EXPECT_EQ(run.errors, "calloscn: cannot change to directory " + target + ": " + c.reason + "\n") << c.what;
  EXPECT_EQ(elsewhere.names(), elsewhereBefore) << c.what;
  // Searched as parts of the name, so a report below board/ is found with its directory in front;
  // ".BBS" covers both bulletins. The configuration and log that the row itself put there are not
  // objected to.
  for (const std::string& name : dir.names()) {
    EXPECT_EQ(name.find("CALLOSCN.LOG"), std::string::npos) << c.what << ": " << name;
    EXPECT_EQ(name.find(".BBS"), std::string::npos) << c.what << ": " << name;
  }
}

TEST(ProgramTest, DirectoryOptionRefusesADirectoryItCannotUse) {
  for (const DirectoryFailure& c : kDirectoryFailures) {
    if (!c.unprivileged) runDirectoryFailure(c);
  }
}

// Root may enter and read any directory, so these run as an ordinary user.
TEST(ProgramTest, DirectoryOptionRefusesADirectoryWithoutPermission) {
  if (!testing::canRunUnprivileged())
    GTEST_SKIP() << "cannot run the program as an unprivileged user here (changing the user is not allowed, "
                    "or the build directory is closed to other users), so permissions do not apply";
  for (const DirectoryFailure& c : kDirectoryFailures) {
    if (c.unprivileged) runDirectoryFailure(c);
  }
}

// -v on a small board made by hand: every kind of entry the summary tells
// of, and a board name that makes the summary line too wide.
TEST(ProgramTest, VerboseRunTellsWhatItSaw) {
  // Eight entries, sorted in two independent ways. By hour, 25 and 99 are outside, which leaves 6
  // of 8. By speed, 2400, 9600 and 300 have slots (3), one is blank (1), and 31200 twice, 57600
  // and 115200 have none (4). An entry may fail one count and still be in the other. Two-digit
  // years 94 and 68 become 1994 and 2068, and February 30 takes no part in the date range.
  const std::string log =
      testing::logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400") +   // counted
      testing::logLine("SMITH, MARY", "09", "01-01-95", " 2", " 31200") +  // no slot holds 31200
      testing::logLine("PETER PAN", "23", "02-29-96", " 3", " 31200") +
      testing::logLine("ANN", "25", "03-01-96", " 1", " 57600") +          // hour 25
      testing::logLine("BOB", "10", "02-30-96", " 1", "  9600") +          // counted, no real date
      testing::logLine("CARL", "99", "06-15-94", " 1", "      ") +         // hour 99, no speed; the earliest
      testing::logLine("DAN", "08", "07-04-68", " 2", "115200") +          // 2068, the latest
      testing::logLine("EVE", "12", "01-01-00", " 1", "   300");           // counted
  testing::Config config;
  config.bbsName = "The Harbour Light Bulletin Board";  // 32 characters: 5 + 32 + 18 + 3 + 28 = 86 columns
  // The same board run without -v. Its screen and reports are the measure for the runs below, and
  // its standard error must be empty.
  testing::ScratchDir quiet;
  writeBoard(quiet, config, log);
  const testing::ProgramRun without = testing::runProgram(quiet.path());

  // The options joined and apart, the board's directory named or not.
  const std::vector<std::pair<std::vector<std::string>, bool>> commandLines = {
      {{"-v"}, false},           {{"--verbose"}, false},        {{"--verb"}, false}, {{"-v", "-v"}, false},
      {{"-vC", "board"}, true},  {{"-C", "board", "-v"}, true}, {{"-vCboard"}, true},
  };
  for (const auto& [args, named] : commandLines) {
    // A board where the run starts and one in board/: the run is the one
    // that -C names, else the first.
    testing::ScratchDir start;
    writeBoard(start, config, log);
    start.write("board/CALLOSCN.CFG", config.text());
    start.write("board/CALLERS.LOG", log);
    // Prefixes for the board that should have been run and the one that should have been left
    // alone. Both hold the same files, so only the place of the reports shows which was used.
    const std::string ran = named ? "board/" : "";
    const std::string other = named ? "" : "board/";
    const testing::ProgramRun run = testing::runProgram(start.path(), args);
    EXPECT_EQ(run.status, 0) << args[0];
    // The width complaint follows from the name of 32 characters: 86 - 79 = 7 too many, so a name
    // of 25 would just fit and the last two lines would go.
    EXPECT_EQ(run.errors,
              "calloscn: caller entries read                    8\n"
              "calloscn: counted by hour                        6\n"
              "calloscn: counted at a configured speed          3\n"
              "calloscn: with an hour outside 0-23              2\n"
              "calloscn: with no speed (blank or 0)             1\n"
              "calloscn: earliest date                 1994-06-15\n"
              "calloscn: latest date                   2068-07-04\n"
              "calloscn: speeds that no slot holds, most calls first:\n"
              "calloscn:    31200 baud  2 calls\n"
              "calloscn:    57600 baud  1 call\n"
              "calloscn:   115200 baud  1 call\n"
              "calloscn: the bulletins' summary line is 86 columns wide, more than 79:\n"
              "calloscn:   shorten the board's name (item 1) by at least 7 characters\n")
        << args[0];
    // The run is the same run: the screen and the reports do not change.
    EXPECT_EQ(run.output, without.output) << args[0];
    for (const char* report : {"CALLOSCN.LOG", "PLAIN.BBS", "COLOUR.BBS"}) {
      EXPECT_EQ(start.read(ran + report), quiet.read(report)) << args[0] << " " << report;
      EXPECT_FALSE(start.exists(other + report)) << args[0] << " " << report;
    }
  }
  EXPECT_EQ(without.errors, "") << "nothing on standard error without -v";
}

// A log with 1000 distinct speeds that no slot holds, more than the scan's
// speed cache has places, seen 1, 2 or 3 times each in interleaved rounds,
// so that speeds put each other out of the cache again and again: every
// entry is counted under its speed.
TEST(ProgramTest, VerboseRunCountsManyDistinctSpeedsExactly) {
  std::string log;
  for (int round = 0; round < 3; ++round) {
    for (int speed = 1001; speed <= 2000; ++speed) {
      // The remainder decides how often a speed appears: with 0 it is logged in the first round
      // only, with 1 in two rounds and with 2 in all three. So 1001, with remainder 2, is seen 3
      // times and 1002 once. The two spaces fill the six-character speed field, which works
      // because every speed here has four digits.
      if (round <= speed % 3) log += testing::logLine("CALLER", "10", "01-01-95", " 1", "  " + std::to_string(speed));
    }
  }
  std::string speedLines;
  // Builds the expected list from the same rule without reading the log: most calls first, and
  // rising speed among equals. 334 x 3 + 333 x 2 + 333 x 1 gives the 2001 entries expected below.
  for (int calls = 3; calls >= 1; --calls) {
    for (int speed = 1001; speed <= 2000; ++speed) {
      if (speed % 3 + 1 != calls) continue;
      // Five spaces and four digits make the nine columns in which the speed is right-aligned, the
      // same width as four spaces before 31200.
      speedLines += "calloscn:     " + std::to_string(speed) + " baud  " + std::to_string(calls) +
                    (calls == 1 ? " call\n" : " calls\n");
    }
  }
  testing::ScratchDir dir;
  writeBoard(dir, testing::Config{}, log);  // the slots hold 300, 2400, 9600, 14400 and 28800
  const testing::ProgramRun run = testing::runProgram(dir.path(), {"-v"});
  EXPECT_EQ(run.status, 0);
  // 334 speeds of 3 calls, 333 of 2 and 333 of 1.
  EXPECT_EQ(run.errors,
            "calloscn: caller entries read                 2001\n"
            "calloscn: counted by hour                     2001\n"
            "calloscn: counted at a configured speed          0\n"
            "calloscn: with an hour outside 0-23              0\n"
            "calloscn: with no speed (blank or 0)             0\n"
            "calloscn: earliest date                 1995-01-01\n"
            "calloscn: latest date                   1995-01-01\n"
            "calloscn: speeds that no slot holds, most calls first:\n" +
                speedLines);
}

// -v tells only of a log read to its end; a run stopped before that adds
// nothing to the one line that says why it stopped.
TEST(ProgramTest, VerboseRunThatStopsBeforeTheLogsEndTellsOnlyWhy) {
  const struct {
    const char* what;
    std::string config;
    std::string log;
    int status;
    std::string why;  // the line on standard error, {board} for the board's directory
  } cases[] = {
      {"no configuration file", "", kLog, 53, "calloscn: CALLOSCN.CFG: no such file in {board} (run error 53)\n"},
      {"a caller on node 5 of 4", testing::Config{}.text(),
       kLog + testing::logLine("NODE FIVE", "10", "01-02-95", " 5", " 31200"), 1,
       "calloscn: CALLERS.LOG line 4: node 5, but item 3 allows 4 (stop 1); the line reads "
       "\"NODE FIVE called at 10:15:00 on 01-02-95 using Node  5 @  31200 baud\"; --skip-bad leaves such entries "
       "out\n"},
      {"month 00 on a counted entry", testing::Config{}.text(),
       kLog + testing::logLine("BAD DATE", "10", "00-12-95", " 1", "  2400"), 20,
       "calloscn: CALLERS.LOG line 4: date 00-12-95 has month 0 (stop 20); the line reads "
       "\"BAD DATE called at 10:15:00 on 00-12-95 using Node  1 @   2400 baud\"; --skip-bad leaves such entries "
       "out\n"},
  };
  for (const auto& c : cases) {
    testing::ScratchDir dir;
    if (!c.config.empty()) dir.write("CALLOSCN.CFG", c.config);
    // Written even when there is no configuration, so that in the first case the configuration is
    // the one thing missing.
    dir.write("CALLERS.LOG", c.log);
    const testing::ProgramRun run = testing::runProgram(dir.path(), {"-v"});
    EXPECT_EQ(run.status, c.status) << c.what;
    std::string why = c.why;
    if (const std::size_t at = why.find("{board}"); at != std::string::npos) why.replace(at, 7, dir.path());
    // The text is compared whole, so a single summary line before or after the reason would fail
    // the test.
    EXPECT_EQ(run.errors, why) << c.what;
  }
}

// The counts are those of the whole log even when a report cannot be
// written afterwards, so the summary is still told.
TEST(ProgramTest, VerboseRunTellsWhatItSawThoughAReportFails) {
  // Here the stop comes after the log was read to its end, while the reports are being written. So
  // unlike the test above, the summary is expected along with the failure.
  testing::ScratchDir dir;
  testing::Config config;
  config.plainBulletinPath = "NODIR\\PLAIN.BBS";
  writeBoard(dir, config);
  const testing::ProgramRun run = testing::runProgram(dir.path(), {"-v"});
  EXPECT_EQ(run.status, 76);
  EXPECT_TRUE(dir.exists("CALLOSCN.LOG"));
  // The summary comes first and the reason for the failure last. The counts are those of kLog:
  // three hours in range, two speeds with a slot, and 31200 left over. The last line also tells
  // what became of the reports: CALLOSCN.LOG was already replaced when the plain bulletin's
  // directory proved missing.
  EXPECT_EQ(run.errors,
            "calloscn: caller entries read                    3\n"
            "calloscn: counted by hour                        3\n"
            "calloscn: counted at a configured speed          2\n"
            "calloscn: with an hour outside 0-23              0\n"
            "calloscn: with no speed (blank or 0)             0\n"
            "calloscn: earliest date                 1995-01-01\n"
            "calloscn: latest date                   1996-02-29\n"
            "calloscn: speeds that no slot holds, most calls first:\n"
            "calloscn:    31200 baud  1 call\n"
            "calloscn: NODIR\\PLAIN.BBS (item 4): directory NODIR not found (stop 76); CALLOSCN.LOG was replaced, "
            "both bulletins kept\n");
}

// Every line of --help fits an 80-column terminal.
TEST(ProgramTest, UsageTextFitsTheTerminal) {
  // The text is plain ASCII, so the bytes counted by size() equal the columns shown. The limit is
  // 79 rather than 80, which leaves the last column free. getline drops the line end, so it is not
  // counted.
  std::istringstream lines(kUsage);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

}  // namespace
}  // namespace calloscn
