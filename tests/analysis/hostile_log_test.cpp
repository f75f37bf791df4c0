// Caller logs that no host would write on purpose, run through the whole
// program: whatever the log holds, the run ends with reports, a stop screen
// or the failure report, never a crash, a hang or unbounded memory.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <random>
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

const std::string kLogA = logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400") +
                          logLine("SMITH, MARY", "09", "01-01-95", " 2", "  9600");
const std::string kLogB = logLine("PETER PAN", "23", "02-29-96", " 3", " 14400") +
                          logLine("WENDY DARLING", "00", "07-04-26", " 4", " 28800") +
                          logLine("CAPTAIN HOOK", "07", "03-01-00", " 1", "   300");

// Guards against a run that never ends, by spinning or by blocking: the
// program is stopped after a minute of processor time or two minutes in
// all, which fails the test instead of hanging it.
RunConditions guarded() {
  RunConditions c;
  c.limits.push_back({RLIMIT_CPU, 60});
  c.hangGuardSeconds = 120;
  return c;
}

struct Reports {
  std::string statisticsLog, plainBulletin, colourBulletin;
  bool operator==(const Reports&) const = default;
};

struct Outcome {
  ProgramRun run;
  Reports reports;
  std::vector<std::string> names;  // every file in the board afterwards
};

Outcome runOnLog(const std::string& log, const Config& config = Config{}) {
  ScratchDir dir;
  dir.write("CALLOSCN.CFG", config.text());
  dir.write("CALLERS.LOG", log);
  Outcome o{runProgramWith(dir.path(), guarded()), {}, dir.names()};
  o.reports = {dir.read("CALLOSCN.LOG"), dir.read("PLAIN.BBS"), dir.read("COLOUR.BBS")};
  return o;
}

const std::vector<std::string> kBoardAfterNormalRun = {"CALLERS.LOG", "CALLOSCN.CFG", "CALLOSCN.LCK", "CALLOSCN.LOG",
                                                      "COLOUR.BBS", "PLAIN.BBS"};
const std::vector<std::string> kBoardUntouched = {"CALLERS.LOG", "CALLOSCN.CFG"};
// No report written, the board's lock file made.
const std::vector<std::string> kBoardWithoutReports = {"CALLERS.LOG", "CALLOSCN.CFG", "CALLOSCN.LCK"};

// The failure reports of a text item above the limit, and of a log that
// cannot be opened for reading.
const std::string kTextTooLongReport =
    "Illegal function call in line No line number in module CALLOSCN at address 0002:0020";
const std::string kLogRefusedReport =
    "Path/File access error in line No line number in module CALLOSCN at address 0002:0010";

// The line of a run whose caller log holds no caller entry.
const std::string kNoEntryLine = "calloscn: CALLERS.LOG: holds no caller entry; the bulletins count no calls\n";

void expectNormalEnd(const Outcome& o, const std::string& what, const std::string& errors = "") {
  EXPECT_EQ(o.run.status, 0) << what << "\n" << o.run.output;
  EXPECT_EQ(o.run.errors, errors) << what;
  EXPECT_EQ(o.names, kBoardAfterNormalRun) << what;
}

std::string withNulsEverywhere(const std::string& log) {
  std::string out;
  for (std::size_t i = 0; i < log.size(); ++i) {
    out += log[i];
    if (i % 3 == 0) out += std::string(1 + i % 4, '\0');
  }
  return out;
}

// Each hostile log must give exactly the reports of its clean form: the
// bytes that the item rules drop or never reach change no count.
TEST(HostileLogTest, ReadsLikeItsCleanForm) {
  struct Case {
    const char* what;
    std::string hostile;
    std::string clean;
  };
  const std::vector<Case> cases = {
      {"NUL bytes between all characters, inside markers and fields", withNulsEverywhere(kLogA + kLogB),
       kLogA + kLogB},
      {"a CTRL-Z between two lines hides the rest", kLogA + "\x1a" + kLogB, kLogA},
      {"a CTRL-Z at the very start hides everything", "\x1a" + kLogA, ""},
      {"a quote that never closes, at the start", "\"" + kLogA + kLogB, kLogA + kLogB},
      {"a quote that never closes, before the last lines", kLogA + "\"NOTE " + kLogB, kLogA + kLogB},
      {"a log of only commas", std::string(1 << 20, ','), ""},
      {"commas, blanks and line ends only", std::string(1 << 16, ' ') + std::string(1 << 16, ',') + "\r\n\n\r", ""},
      {"entries run together by commas", "x,,," + kLogA + ",,,," + kLogB + ",", kLogA + kLogB},
  };
  for (const Case& c : cases) {
    const Outcome hostile = runOnLog(c.hostile);
    const Outcome clean = runOnLog(c.clean);
    // A log whose clean form is empty holds no caller entry, and the run
    // says so.
    const std::string errors = c.clean.empty() ? kNoEntryLine : "";
    expectNormalEnd(hostile, c.what, errors);
    expectNormalEnd(clean, c.what, errors);
    EXPECT_EQ(hostile.reports, clean.reports) << c.what;
  }
}

TEST(HostileLogTest, EmptyLogGivesReportsOfZeroCalls) {
  const Outcome o = runOnLog("");
  expectNormalEnd(o, "empty log", kNoEntryLine);
  const std::string& log = o.reports.statisticsLog;
  int lines = 0;
  for (std::size_t start = 0; start < log.size(); ++lines) {
    const std::size_t end = log.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(log.substr(end - 3, 3), " 0 ") << log.substr(start, end - start);
    start = end + 2;
  }
  EXPECT_EQ(lines, 5 + 7 + 24) << "five configured speeds, seven weekdays, 24 hours";
  EXPECT_NE(o.reports.plainBulletin.find("Harbour Light Time useage from: 0  Calls reflected in this log"),
            std::string::npos);
}

// Writes size bytes of fill to path a megabyte at a time.
void writeFilled(const std::string& path, const std::string& head, std::size_t size, char fill) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(head.data(), 1, head.size(), f);
  const std::string chunk(1 << 20, fill);
  for (std::size_t left = size; left > 0;) {
    const std::size_t n = std::min(left, chunk.size());
    std::fwrite(chunk.data(), 1, n, f);
    left -= n;
  }
  std::fclose(f);
}

// A line of 100 MB without a line end is one item far above the text limit:
// error 5 and the failure report, read no further than the limit, so the
// program needs no more memory than for a small log.
TEST(HostileLogTest, HundredMegabyteLineIsIllegalFunctionCall) {
  const Outcome small = runOnLog(kLogA);
  expectNormalEnd(small, "small log");

  struct Case {
    const char* what;
    std::string head;
  };
  const Case cases[] = {
      {"one byte repeated", ""},
      {"an entry, then the line runs on", "JOHN SMITH called at 14:15:00 on 12-25-95 using Node  1 @   2400 baud "},
      {"an unclosed quote", "\""},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("CALLOSCN.CFG", Config{}.text());
    writeFilled(dir / "CALLERS.LOG", c.head, std::size_t{100} << 20, 'x');
    const ProgramRun run = runProgramWith(dir.path(), guarded());
    EXPECT_EQ(run.status, 5) << c.what << "\n" << run.output << run.errors;
    // The item begins on the log's first line, however far the reader got.
    EXPECT_EQ(run.errors, "calloscn: CALLERS.LOG line 1: an item longer than 32767 characters (run error 5)\n")
        << c.what;
    EXPECT_TRUE(showsLine(run, kTextTooLongReport)) << c.what << "\n" << run.output;
    EXPECT_EQ(dir.names(), kBoardWithoutReports) << c.what << ": no report is written";
    EXPECT_LT(run.maxResidentKb, small.run.maxResidentKb + 16 * 1024)
        << c.what << ": peak memory " << run.maxResidentKb << " kB against " << small.run.maxResidentKb
        << " kB for a small log";
  }
}

// A log that cannot be read at all ends the run with "Path/File access
// error" (75) at the opening, and no report is touched.
TEST(HostileLogTest, LogThatCannotBeReadIsPathFileAccessError) {
  struct Case {
    const char* what;
    std::string path;  // the configured caller log
    void (*make)(const std::string& path);
    const char* errors;  // the line on standard error
  };
  // A pipe that nobody writes to, and a device without an end, would leave
  // the run waiting or reading forever; only regular files are read.
  const Case cases[] = {
      {"a directory", "LOGS", [](const std::string& p) { std::filesystem::create_directory(p); },
       "calloscn: caller log LOGS (item 2): a directory, not a regular file (run error 75)\n"},
      {"a named pipe without a writer", "PIPE", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
       "calloscn: caller log PIPE (item 2): a named pipe, not a regular file (run error 75)\n"},
      {"an endless device", "/dev/zero", nullptr,
       "calloscn: caller log /dev/zero (item 2): a device, not a regular file (run error 75)\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    Config config;
    config.callerLogPath = c.path;
    dir.write("CALLOSCN.CFG", config.text());
    if (c.make) c.make(dir / c.path);
    const ProgramRun run = runProgramWith(dir.path(), guarded());
    EXPECT_EQ(run.status, 75) << c.what << "\n" << run.output;
    EXPECT_EQ(run.errors, c.errors) << c.what;
    EXPECT_TRUE(showsLine(run, kLogRefusedReport)) << c.what << "\n" << run.output;
    std::vector<std::string> expected = {"CALLOSCN.CFG", "CALLOSCN.LCK"};
    if (c.make) expected.push_back(c.path);
    EXPECT_EQ(dir.names(), expected) << c.what << ": no report is written";
  }
}

// Root may read anything, so this runs the program as an ordinary user.
TEST(HostileLogTest, LogWithoutReadPermissionIsPathFileAccessError) {
  if (!testing::canRunUnprivileged())
    GTEST_SKIP() << "cannot run the program as an unprivileged user here (changing the user is not allowed, "
                    "or the build directory is closed to other users), so read permissions do not apply";
  ScratchDir dir;
  dir.write("CALLOSCN.CFG", Config{}.text());
  dir.write("CALLERS.LOG", kLogA);
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod((dir / "CALLOSCN.CFG").c_str(), 0644), 0);
  ASSERT_EQ(chmod((dir / "CALLERS.LOG").c_str(), 0200), 0);
  RunConditions c = guarded();
  c.unprivileged = true;
  const ProgramRun run = runProgramWith(dir.path(), c);
  EXPECT_EQ(run.status, 75) << run.output << run.errors;
  EXPECT_EQ(run.errors, "calloscn: caller log CALLERS.LOG (item 2): permission denied (run error 75)\n");
  // The title was shown, so the configuration was read and it is the log
  // that was refused.
  EXPECT_NE(run.output.find("Retrieving Data from log CALLERS.LOG"), std::string::npos) << run.output;
  EXPECT_TRUE(showsLine(run, kLogRefusedReport)) << run.output;
  EXPECT_EQ(dir.names(), kBoardUntouched);
}

// Random bytes with real entries scattered through them: the noise holds
// no marker, so the reports must be exactly those of the entries alone
// that stand before the first CTRL-Z.
TEST(HostileLogTest, RandomNoiseAroundEntriesCountsOnlyTheEntries) {
  struct Case {
    const char* what;
    unsigned seed;
    bool ctrlZ;  // whether the noise holds CTRL-Z after its first half megabyte
  };
  const Case cases[] = {
      {"noise of every byte value", 1, true},
      {"noise without CTRL-Z", 2, false},
      {"noise without CTRL-Z, another draw", 3, false},
  };
  const std::array<const char*, 5> speeds = {"   300", "  2400", "  9600", " 14400", " 28800"};
  for (const Case& c : cases) {
    std::mt19937 random(c.seed);
    std::string hostile, clean;
    bool hidden = false;
    while (hostile.size() < (1u << 20)) {
      for (int n = static_cast<int>(random() % 3000); n > 0; --n) {
        char b = static_cast<char>(random() % 256);
        if (b == '\x1a' && !(c.ctrlZ && hostile.size() >= (1u << 19))) b = 'z';
        if (b == '\x1a') hidden = true;
        hostile += b;
      }
      char hour[3], date[9];
      std::snprintf(hour, sizeof hour, "%02u", static_cast<unsigned>(random() % 24));
      std::snprintf(date, sizeof date, "%02u-%02u-%02u", static_cast<unsigned>(1 + random() % 12),
                    static_cast<unsigned>(1 + random() % 28), static_cast<unsigned>(random() % 100));
      const std::string node = " " + std::to_string(1 + random() % 4);
      const std::string line = logLine("CALLER", hour, date, node, speeds[random() % speeds.size()]);
      hostile += "\r\n" + line;
      if (!hidden) clean += line;
    }
    const Outcome noisy = runOnLog(hostile);
    const Outcome plain = runOnLog(clean);
    expectNormalEnd(noisy, c.what);
    expectNormalEnd(plain, c.what);
    EXPECT_EQ(noisy.reports, plain.reports) << c.what;
  }
}

}  // namespace
}  // namespace calloscn
