// --json FILE and --png DIR through the whole program: the JSON tallies read
// back and held against counts worked out from the caller log by hand, the
// pictures decoded, and the runs in which they cannot be written.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/png_picture.h"

namespace calloscn {
namespace {

using nlohmann::json;
using testing::Config;
using testing::decode;
using testing::logLine;
using testing::Picture;
using testing::ProgramRun;
using testing::runProgram;
using testing::ScratchDir;
using testing::showsLine;

constexpr std::uint32_t kBrightBlue = 0x5555FF;
constexpr std::uint32_t kBrightCyan = 0x55FFFF;

void copyExampleBoard(const ScratchDir& dir, const std::string& into) {
  std::filesystem::copy(CALLOSCN_SOURCE_DIR "/examples/board", dir / into, std::filesystem::copy_options::recursive);
}

json readJson(const ScratchDir& dir, const std::string& name) {
  const std::string text = dir.read(name);
  EXPECT_FALSE(text.empty()) << name << " is missing or empty";
  return json::parse(text.empty() ? "null" : text);
}

// The number at the end of each line of a statistics log ("... : 15 ").
std::vector<std::int64_t> statisticsLogNumbers(const std::string& log) {
  std::vector<std::int64_t> numbers;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t colon = line.rfind(" : ");
    if (colon != std::string::npos) numbers.push_back(std::stoll(line.substr(colon + 3)));
  }
  return numbers;
}

// The example board's counts, worked out from its CALLERS.LOG line by line,
// apart from the program: 412 entries, every one in the host's layout with
// an hour from 00 to 23, a node from 1 to 4 and a real date; 299 of them at
// a rate that a slot of its CALLOSCN.CFG holds, each in one slot, as the
// rates are distinct. A year piece is a year of 1969 ... 2068, and the
// weekday that of the date in that year.
constexpr std::int64_t kExampleRates[8] = {1200, 2400, 9600, 14400, 19200, 28800, 33600, 115200};
constexpr std::int64_t kExampleBySlot[8] = {15, 73, 49, 61, 19, 38, 17, 27};
constexpr std::int64_t kExampleByWeekday[7] = {44, 36, 42, 47, 51, 36, 43};
constexpr std::int64_t kExampleByHour[24] = {10, 8, 9, 12, 10, 12, 8,  5,  9,  10, 5,  7,
                                             12, 11, 16, 8, 11, 38, 30, 31, 39, 35, 45, 31};

std::set<std::uint32_t> coloursOf(const Picture& picture) {
  return std::set<std::uint32_t>(picture.pixels.begin(), picture.pixels.end());
}

TEST(ExtraOutputsTest, TheExampleBoardsJsonAgreesWithItsStatisticsLogAndCallerLog) {
  ScratchDir plain;
  copyExampleBoard(plain, "board");
  const ProgramRun without = runProgram(plain / "board");

  ScratchDir dir;
  copyExampleBoard(dir, "board");
  std::filesystem::create_directory(dir / "board/pics");
  const std::vector<std::string> before = dir.names();
  const ProgramRun run = runProgram(dir / "board", {"--json", "tallies.json", "--png", "pics"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.errors, "");

  // The run is the run without the options, and writes these files more.
  EXPECT_EQ(run.output, without.output);
  for (const char* report : {"CALLOSCN.LOG", "BULLS/STATPLN.BBS", "BULLS/STATCLR.BBS"}) {
    EXPECT_EQ(dir.read(std::string("board/") + report), plain.read(std::string("board/") + report)) << report;
  }
  const std::vector<std::string> afterNames = dir.names();
  std::vector<std::string> added;
  std::set_difference(afterNames.begin(), afterNames.end(), before.begin(), before.end(), std::back_inserter(added));
  EXPECT_EQ(added, (std::vector<std::string>{"board/BULLS/STATCLR.BBS", "board/BULLS/STATPLN.BBS",
                                             "board/CALLOSCN.LCK", "board/CALLOSCN.LOG", "board/pics/STATCLR.png",
                                             "board/pics/STATPLN.png", "board/tallies.json"}));

  // The statistics log: the slots', the weekdays' and the hours' counts.
  std::vector<std::int64_t> logged(std::begin(kExampleBySlot), std::end(kExampleBySlot));
  logged.insert(logged.end(), std::begin(kExampleByWeekday), std::end(kExampleByWeekday));
  logged.insert(logged.end(), std::begin(kExampleByHour), std::end(kExampleByHour));
  EXPECT_EQ(statisticsLogNumbers(dir.read("board/CALLOSCN.LOG")), logged);

  const json tallies = readJson(dir, "board/tallies.json");
  json slots = json::array();
  for (std::size_t k = 0; k < 8; ++k) {
    slots.push_back({{"slot", k + 1}, {"rate", kExampleRates[k]}, {"calls", kExampleBySlot[k]}});
  }
  EXPECT_EQ(tallies["calls_by_slot"], slots);
  EXPECT_EQ(tallies["calls_by_weekday"], json(kExampleByWeekday));
  EXPECT_EQ(tallies["calls_by_hour"], json(kExampleByHour));
  EXPECT_EQ(tallies["entries"], (json{{"read", 412},
                                      {"counted_by_hour", 412},
                                      {"accepted", 299},
                                      {"outside_window", 0},
                                      {"left_out_as_bad", 0}}));
  // Six speeds of the log are in no slot: 31200, 57600, 21600, 38400,
  // 16800 and 300 baud, 113 calls in all.
  EXPECT_EQ(tallies["speeds_seen"], json::parse(R"([
      {"rate": 2400, "calls": 73},
      {"rate": 14400, "calls": 61},
      {"rate": 9600, "calls": 49},
      {"rate": 28800, "calls": 38},
      {"rate": 115200, "calls": 27},
      {"rate": 31200, "calls": 23},
      {"rate": 57600, "calls": 23},
      {"rate": 21600, "calls": 20},
      {"rate": 19200, "calls": 19},
      {"rate": 38400, "calls": 18},
      {"rate": 33600, "calls": 17},
      {"rate": 1200, "calls": 15},
      {"rate": 16800, "calls": 15},
      {"rate": 300, "calls": 14}])"));
  EXPECT_EQ(tallies["first_date"], "1990-01-18");
  EXPECT_EQ(tallies["last_date"], "2026-12-12");
  EXPECT_EQ(tallies["format"], 1);
  EXPECT_EQ(tallies["version"], "1.0.0");
  EXPECT_EQ(tallies["board"], "Harbour Light BBS");
  EXPECT_EQ(tallies["window"], nullptr);
  EXPECT_EQ(tallies["skipped"], json::array());
}

TEST(ExtraOutputsTest, TheExampleBoardsPicturesShowItsBulletins) {
  ScratchDir dir;
  copyExampleBoard(dir, "board");
  std::filesystem::create_directory(dir / "pics");
  // From the directory above the board: DIR is found from the board's.
  const ProgramRun run = runProgram(dir.path(), {"-C", "board", "--png=../pics"});
  ASSERT_EQ(run.status, 0) << run.output;
  for (const char* name : {"STATPLN.png", "STATCLR.png"}) {
    const std::string bytes = dir.read(std::string("pics/") + name);
    ASSERT_FALSE(bytes.empty()) << name;
    const Picture picture = decode(bytes);
    EXPECT_EQ(picture.width, 640u) << name;
    EXPECT_GT(picture.height, 0u) << name;
    EXPECT_EQ(picture.height % 16, 0u) << name;
  }
  // The plain bulletin has no colour; the colour one draws its frame in
  // bright blue (item 17: 4) and its bars in bright cyan (item 18: 12).
  const std::set<std::uint32_t> greyOnBlack = {testing::kBlack, testing::kLightGrey};
  EXPECT_EQ(coloursOf(decode(dir.read("pics/STATPLN.png"))), greyOnBlack);
  const std::set<std::uint32_t> colours = coloursOf(decode(dir.read("pics/STATCLR.png")));
  EXPECT_TRUE(colours.contains(kBrightBlue));
  EXPECT_TRUE(colours.contains(kBrightCyan));
  EXPECT_FALSE(dir.exists("board/pics"));
}

// ---------------------------------------------------------------------------
// A busy board: many calls at several speeds, some that no slot holds, one
// written two ways, one rate in two slots, blank speeds, hours outside
// 0 ... 23, and a board name beyond ASCII.

struct BusySpeed {
  const char* piece;
  std::int64_t calls;
  bool inASlot;
};

const BusySpeed kBusySpeeds[] = {
    {"  2400", 21000, true}, {"002400", 500, true},   {"  9600", 14000, true}, {" 14400", 9000, true},
    {"1200.5", 77, true},    {" 31200", 5000, false}, {" 57600", 3000, false}, {"115200", 1200, false},
    {"      ", 45, false},
};

// The log, and what it holds as counted here while it is made.
struct BusyBoard {
  std::string log;
  std::array<std::int64_t, 24> byHour{};
  std::array<std::int64_t, 7> byWeekday{};
  std::int64_t entries = 0;
  std::int64_t countedByHour = 0;
};

BusyBoard busyBoard() {
  std::vector<const BusySpeed*> speeds;
  for (const BusySpeed& s : kBusySpeeds) speeds.insert(speeds.end(), static_cast<std::size_t>(s.calls), &s);
  std::mt19937 random(1200);
  std::shuffle(speeds.begin(), speeds.end(), random);
  BusyBoard board;
  auto add = [&board](int hour, int weekday, const std::string& date, const BusySpeed& speed) {
    char hh[8];
    std::snprintf(hh, sizeof hh, "%02d", hour);
    board.log += logLine("JOHN SMITH", hh, date, " " + std::to_string(1 + board.entries % 4), speed.piece);
    ++board.entries;
    if (hour <= 23) {
      ++board.byHour[static_cast<std::size_t>(hour)];
      ++board.countedByHour;
    }
    if (speed.inASlot) ++board.byWeekday[static_cast<std::size_t>(weekday)];
  };
  for (const BusySpeed* speed : speeds) {
    const int hour = random() % 400 == 0 ? 99 : static_cast<int>(random() % 24);
    const int weekday = static_cast<int>(random() % 7);  // 1 January 1995 was a Sunday
    add(hour, weekday, "01-0" + std::to_string(weekday + 1) + "-95", *speed);
  }
  // The span of the dates, at speeds that no slot holds.
  static const BusySpeed early{" 31200", 1, false}, late{" 57600", 1, false};
  add(12, 3, "06-15-94", early);
  add(12, 4, "02-29-24", late);
  return board;
}

Config busyConfig() {
  Config config;
  config.bbsName = "Caf\x82 Harbour";
  config.baudRates = {"2400", "9600", "14400", "9600", "1200.5", "0", "28800", "0"};
  return config;
}

TEST(ExtraOutputsTest, ABusyBoardsJsonHoldsTheCountsOfItsCallerLog) {
  const BusyBoard board = busyBoard();
  ASSERT_EQ(board.entries, 53822 + 2);
  ScratchDir dir;
  dir.write("board/CALLOSCN.CFG", busyConfig().text());
  dir.write("board/CALLERS.LOG", board.log);
  std::filesystem::create_directories(dir / "board/out");
  const ProgramRun run = runProgram(dir.path(), {"-C", "board", "--json=out\\TALLIES.JSON"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(dir.exists("TALLIES.JSON"));
  const json tallies = readJson(dir, "board/out/TALLIES.JSON");

  EXPECT_EQ(tallies["board"], "Caf\xc3\xa9 Harbour");
  EXPECT_EQ(tallies["first_date"], "1994-06-15");
  EXPECT_EQ(tallies["last_date"], "2024-02-29");
  // 9600 is in slots 2 and 4, and counts each of its calls in both; the
  // total counts each call once.
  EXPECT_EQ(tallies["entries"],
            (json{{"read", 53824},
                  {"counted_by_hour", board.countedByHour},
                  {"accepted", 21500 + 14000 + 9000 + 77},
                  {"outside_window", 0},
                  {"left_out_as_bad", 0}}));
  EXPECT_EQ(tallies["calls_by_slot"], json::parse(R"([
      {"slot": 1, "rate": 2400, "calls": 21500},
      {"slot": 2, "rate": 9600, "calls": 14000},
      {"slot": 3, "rate": 14400, "calls": 9000},
      {"slot": 4, "rate": 9600, "calls": 14000},
      {"slot": 5, "rate": 1200.5, "calls": 77},
      {"slot": 7, "rate": 28800, "calls": 0}])"));
  // Every entry once under its speed, an entry without one under 0: the
  // calls add up to the entries read.
  EXPECT_EQ(tallies["speeds_seen"], json::parse(R"([
      {"rate": 2400, "calls": 21500},
      {"rate": 9600, "calls": 14000},
      {"rate": 14400, "calls": 9000},
      {"rate": 31200, "calls": 5001},
      {"rate": 57600, "calls": 3001},
      {"rate": 115200, "calls": 1200},
      {"rate": 1200.5, "calls": 77},
      {"rate": 0, "calls": 45}])"));
  EXPECT_EQ(tallies["calls_by_hour"], json(board.byHour));
  EXPECT_EQ(tallies["calls_by_weekday"], json(board.byWeekday));
  EXPECT_LT(board.countedByHour, board.entries);

  // With -v as well, the same file, and the summary a -v run alone tells.
  const ProgramRun verbose = runProgram(dir.path(), {"-C", "board", "-v"});
  const ProgramRun both = runProgram(dir.path(), {"-v", "-C", "board", "--json", "out/both.json"});
  EXPECT_EQ(both.status, 0);
  EXPECT_NE(verbose.errors, "");
  EXPECT_EQ(both.errors, verbose.errors);
  EXPECT_EQ(readJson(dir, "board/out/both.json"), tallies);
}

// The JSON tallies of a run through a window that leaves bad entries out
// tell the window and each entry left out, with its line.
TEST(ExtraOutputsTest, TheJsonTellsTheWindowAndTheEntriesLeftOut) {
  ScratchDir dir;
  dir.write("board/CALLOSCN.CFG", Config{}.text());
  dir.write("board/CALLERS.LOG", logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400") +
                                     logLine("SMITH, MARY", "09", "01-01-05", " 2", "  9600") +
                                     logLine("NODE FIVE", "10", "03-04-05", " 5", "  2400") +
                                     logLine("MARY LEE", "11", "06-30-05", " 3", " 14400") +
                                     logLine("BAD DATE", "12", "00-12-05", " 1", "  9600"));
  const ProgramRun run = runProgram(dir / "board", {"--since", "2005-01-01", "--until=2005-12-31", "--skip-bad",
                                                    "--json", "tallies.json"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const json tallies = readJson(dir, "board/tallies.json");
  EXPECT_EQ(tallies["window"], json::parse(R"({"since": "2005-01-01", "until": "2005-12-31"})"));
  EXPECT_EQ(tallies["skipped"],
            json::parse(R"([{"line": 3, "reason": "node",
                             "text": "NODE FIVE called at 10:15:00 on 03-04-05 using Node  5 @   2400 baud"},
                            {"line": 5, "reason": "month",
                             "text": "BAD DATE called at 12:15:00 on 00-12-05 using Node  1 @   9600 baud"}])"));
  // Of the entries in the window, 01-01-05 at 9600 and 06-30-05 at 14400.
  EXPECT_EQ(tallies["entries"]["accepted"], 2);
  const ProgramRun plain = runProgram(dir / "board", {"--json", "all.json"});
  EXPECT_EQ(plain.status, 1) << "without --skip-bad the node stops the run";
}

// ---------------------------------------------------------------------------
// Runs in which the files cannot be written.

const std::string kLog = logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400") +
                         logLine("SMITH, MARY", "09", "01-01-95", " 2", "  9600");

// Every file of the board with its bytes ("(directory)" for a directory).
std::map<std::string, std::string> snapshot(const ScratchDir& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : dir.names()) {
    const std::filesystem::path path = dir / name;
    if (std::filesystem::is_symlink(path)) {
      files[name] = "-> " + std::filesystem::read_symlink(path).string();
    } else {
      files[name] = std::filesystem::is_directory(path) ? "(directory)" : dir.read(name);
    }
  }
  return files;
}

TEST(ExtraOutputsTest, NoneReplacesTheCallerLogOrTheConfiguration) {
  struct {
    const char* what;
    std::function<std::vector<std::string>(Config&, const ScratchDir&)> arrange;
  } const cases[] = {
      {"--json CALLERS.LOG", [](Config&, const ScratchDir&) { return std::vector<std::string>{"--json", "CALLERS.LOG"}; }},
      {"--json callers.log", [](Config&, const ScratchDir&) { return std::vector<std::string>{"--json=callers.log"}; }},
      {"--json an absolute DOS path of the caller log",
       [](Config&, const ScratchDir& d) { return std::vector<std::string>{"--json", "C:" + d.path() + "\\CALLERS.LOG"}; }},
      {"--json through a link to the caller log",
       [](Config&, const ScratchDir& d) {
         std::filesystem::create_symlink("CALLERS.LOG", d / "LOG.LNK");
         return std::vector<std::string>{"--json", "LOG.LNK"};
       }},
      {"--json CALLOSCN.CFG", [](Config&, const ScratchDir&) { return std::vector<std::string>{"--json", "CALLOSCN.CFG"}; }},
      {"--json over the caller log, --png as well",
       [](Config&, const ScratchDir&) { return std::vector<std::string>{"--png", ".", "--json", "CALLERS.LOG"}; }},
      {"--png . with the caller log named as the plain bulletin's picture",
       [](Config& c, const ScratchDir& d) {
         std::filesystem::rename(d / "CALLERS.LOG", d / "PLAIN.PNG");
         c.callerLogPath = "PLAIN.PNG";
         return std::vector<std::string>{"--png", "."};
       }},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("CALLERS.LOG", kLog);
    Config config;
    const std::vector<std::string> args = c.arrange(config, dir);
    dir.write("CALLOSCN.CFG", config.text());
    const auto before = snapshot(dir);
    const ProgramRun run = runProgram(dir.path(), args);
    EXPECT_EQ(run.status, 55) << c.what << "\n" << run.output;
    EXPECT_TRUE(showsLine(run, "File already open in line No line number in module CALLOSCN at address 0003:0010"))
        << c.what << "\n" << run.output;
    auto expected = before;
    expected["CALLOSCN.LCK"] = "";  // the board's lock file, made empty
    EXPECT_EQ(snapshot(dir), expected) << c.what << ": nothing is written";
  }
}

// A path that cannot be an output's ends the run as a report's path would,
// with the configuration-and-path stop screen for a directory that is
// missing or no directory, the failure report for any other fault, its
// number the exit status; but it is found once CALLOSCN.CFG is read, so
// nothing else is read or written.
TEST(ExtraOutputsTest, APathThatCannotBeWrittenEndsTheRunBeforeAnyReportIsWritten) {
  struct {
    const char* what;
    std::vector<std::string> args;
    int status;
    const char* failureLine;  // null: the stop screen
    const char* note;  // the line on standard error, after "calloscn: "
  } const cases[] = {
      {"--png into a missing directory", {"--png", "NODIR"}, 76, nullptr,
       "--png NODIR: no such file or directory (stop 76)"},
      {"--png into a regular file", {"--png", "CALLERS.LOG"}, 76, nullptr,
       "--png CALLERS.LOG: not a directory (stop 76)"},
      {"--json into a missing directory", {"--json", "NODIR/T.JSON"}, 76, nullptr,
       "--json NODIR/T.JSON: directory NODIR not found (stop 76)"},
      {"--json into a missing directory, with pictures that could be written",
       {"--json", "NODIR\\T.JSON", "--png", "pics"},
       76,
       nullptr,
       "--json NODIR\\T.JSON: directory NODIR not found (stop 76)"},
      {"--json naming a directory", {"--json", "pics"}, 75, "Path/File access error",
       "--json pics: a directory, not a regular file (run error 75)"},
      {"--json with a character no configured path may hold", {"--json", "A+B.JSON"}, 64, "Bad file name",
       "--json A+B.JSON: '+' is not allowed in a path (run error 64)"},
      {"--png with such a character", {"--png", "A;B"}, 64, "Bad file name",
       "--png A;B: ';' is not allowed in a path (run error 64)"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("CALLOSCN.CFG", Config{}.text());
    dir.write("CALLERS.LOG", kLog);
    std::filesystem::create_directory(dir / "pics");
    const ProgramRun run = runProgram(dir.path(), c.args);
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.output;
    EXPECT_EQ(run.errors, std::string("calloscn: ") + c.note + "; no report was replaced\n") << c.what;
    if (c.failureLine) {
      EXPECT_TRUE(showsLine(run, std::string(c.failureLine) +
                                     " in line No line number in module CALLOSCN at address 0003:0010"))
          << c.what << "\n" << run.output;
    } else {
      EXPECT_TRUE(showsLine(run, std::string(24, ' ') + ">>> PROGRAM ERRORLEVEL: " + std::to_string(c.status) +
                                     " <<<"))
          << c.what << "\n" << run.output;
    }
    EXPECT_EQ(run.output.find("Calloscan Statistic Generator"), std::string::npos) << c.what << ": no title screen";
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"CALLERS.LOG", "CALLOSCN.CFG", "CALLOSCN.LCK", "pics"})) << c.what;
  }
}

// A file that cannot be written for want of permission is found only when
// it is written: the run ends as a report that cannot be written does,
// with the failure report and its error's number. The reports and
// whatever came before are written; nothing after. Root may write
// anywhere, so these run the program as an ordinary user.
TEST(ExtraOutputsTest, AFileThatCannotBeWrittenEndsTheRunAsAReportWould) {
  if (!testing::canRunUnprivileged())
    GTEST_SKIP() << "cannot run the program as an unprivileged user here (changing the user is not allowed, "
                    "or the build directory is closed to other users), so write permissions do not apply";
  struct {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> written;
    const char* note;  // the line on standard error, after "calloscn: "
  } const cases[] = {
      {"--png into a directory it may not write", {"--png", "closed"}, {},
       "--png closed: permission denied (run error 75)"},
      {"--json there, after the pictures", {"--json", "closed/T.JSON", "--png", "pics"},
       {"pics/COLOUR.png", "pics/PLAIN.png"}, "--json closed/T.JSON: permission denied (run error 75)"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("CALLOSCN.CFG", Config{}.text());
    dir.write("CALLERS.LOG", kLog);
    std::filesystem::create_directory(dir / "pics");
    std::filesystem::create_directory(dir / "closed");
    for (const char* name : {"CALLOSCN.CFG", "CALLERS.LOG", "pics", "closed"}) testing::giveToRunUser(dir / name);
    testing::giveToRunUser(dir.path());
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod((dir / "closed").c_str(), 0555), 0);
    testing::RunConditions conditions;
    conditions.unprivileged = true;
    conditions.args = c.args;
    const ProgramRun run = testing::runProgramWith(dir.path(), conditions);
    EXPECT_EQ(run.status, 75) << c.what << "\n" << run.output;
    EXPECT_EQ(run.errors, std::string("calloscn: ") + c.note + "; all three reports were replaced\n") << c.what;
    EXPECT_TRUE(showsLine(run, "Path/File access error in line No line number in module CALLOSCN at address 0003:0010"))
        << c.what << "\n" << run.output;
    std::vector<std::string> expected = {"CALLERS.LOG", "CALLOSCN.CFG", "CALLOSCN.LCK", "CALLOSCN.LOG", "COLOUR.BBS", "PLAIN.BBS",
                                         "closed", "pics"};
    expected.insert(expected.end(), c.written.begin(), c.written.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.names(), expected) << c.what;
  }
}

}  // namespace
}  // namespace calloscn

namespace calloscn {
namespace {

// The picture library brings libgd and some fifty libraries with it; a run
// that draws no picture must not load them, so the program does not name
// it among the libraries it needs to start.
TEST(ExtraOutputsTest, TheProgramStartsWithoutThePictureLibrary) {
  std::string needed;
  if (FILE* p = popen("readelf -d '" CALLOSCN_BINARY "' 2>&1", "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) needed.append(buf, n);
    pclose(p);
  }
  ASSERT_NE(needed.find("(NEEDED)"), std::string::npos) << "readelf gave no list of needed libraries:\n" << needed;
  EXPECT_NE(needed.find("libc.so"), std::string::npos) << needed;
  EXPECT_EQ(needed.find("libansilove"), std::string::npos) << needed;
  EXPECT_EQ(needed.find("libgd"), std::string::npos) << needed;
}

}  // namespace
}  // namespace calloscn
