// The board's history in the JSON tallies of whole runs: a small log
// across the turn of 2000 read back and held against counts made by hand,
// with a window and with --skip-bad, what adds up to what, and the same
// log many times over, large enough to be scanned in parts, against the
// run of one reader.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/board.h"

namespace calloscn {
namespace {

using nlohmann::ordered_json;
using testing::Config;
using testing::logLine;
using testing::runProgram;
using testing::ScratchDir;

// Item 3 allows 4 nodes; 2400 and 9600 have slots, 33600 none.
const std::vector<std::string> kLines = {
    logLine("JOHN SMITH", "23", "12-31-99", " 1", "  2400"),   // Friday, counted by a slot
    logLine("MARY JONES", "00", "01-01-00", " 2", "  9600"),   // Saturday
    logLine("PETER HALL", "12", "02-29-00", " 3", " 33600"),   // Tuesday, no slot
    logLine("LINDA KING", "24", "02-29-00", " 4", "  2400"),   // hour 24: a day, no hour
    logLine("DAVE MOORE", "08", "13-01-99", " 1", " 33600"),   // month 13: no real day
    logLine("SUSAN HILL", "10", "03-ab-00", " 2", " 33600"),   // day "ab": no real day
    logLine("MIKE CLARK", "15", "11-30-99", " 0", "  2400"),   // Tuesday, node 0
    logLine("KAREN WOLF", "16", "11-30-99", "-1", "  9600"),   // Tuesday, node -1
    logLine("TOM BAKER", "07", "03-04-01", " 1", "  2400"),    // Sunday
};
// Node 7, above item 3: --skip-bad leaves it out.
const std::string kBadLine = logLine("ANNA GREEN", "20", "01-15-00", " 7", "  2400");

// What the history of the log should be, counted by hand.
struct History {
  std::vector<std::pair<std::string, std::int64_t>> months;
  std::vector<std::pair<std::string, std::int64_t>> days;
  std::int64_t noRealDay = 0;
  std::vector<std::tuple<int, int, std::int64_t>> cells;  // weekday (Sunday 0), hour, calls; every other cell 0
  std::vector<std::int64_t> nodes;                        // nodes 1 ... 4
  std::int64_t nodeBelowOne = 0;
  std::int64_t outsideWindow = 0;
  std::int64_t skipped = 0;
};

// Every entry of kLines: 1999-11 to 2001-03, the twelve months from March
// 2000 on without calls.
History everyEntry() {
  History h;
  h.months = {{"1999-11", 2}, {"1999-12", 1}, {"2000-01", 1}, {"2000-02", 2}};
  for (int month = 3; month <= 12; ++month) h.months.push_back({"2000-" + std::string(month < 10 ? "0" : "") + std::to_string(month), 0});
  h.months.insert(h.months.end(), {{"2001-01", 0}, {"2001-02", 0}, {"2001-03", 1}});
  h.days = {{"1999-11-30", 2}, {"1999-12-31", 1}, {"2000-01-01", 1}, {"2000-02-29", 2}, {"2001-03-04", 1}};
  h.noRealDay = 2;
  h.cells = {{5, 23, 1}, {6, 0, 1}, {2, 12, 1}, {2, 15, 1}, {2, 16, 1}, {0, 7, 1}};
  h.nodes = {3, 2, 1, 1};
  h.nodeBelowOne = 2;
  return h;
}

// The window 1999-12-01 ... 2000-12-31 holds the first four entries; the
// entries of no real day, of 30 November 1999 and of 2001 lie outside it.
History windowed() {
  History h;
  h.months = {{"1999-12", 1}, {"2000-01", 1}, {"2000-02", 2}};
  h.days = {{"1999-12-31", 1}, {"2000-01-01", 1}, {"2000-02-29", 2}};
  h.cells = {{5, 23, 1}, {6, 0, 1}, {2, 12, 1}};
  h.nodes = {1, 1, 1, 1};
  h.outsideWindow = 5;
  return h;
}

History times(History h, std::int64_t k) {
  for (auto& month : h.months) month.second *= k;
  for (auto& day : h.days) day.second *= k;
  h.noRealDay *= k;
  for (auto& cell : h.cells) std::get<2>(cell) *= k;
  for (auto& node : h.nodes) node *= k;
  h.nodeBelowOne *= k;
  h.outsideWindow *= k;
  return h;
}

ordered_json callsArray(const char* key, const std::vector<std::pair<std::string, std::int64_t>>& counts) {
  ordered_json array = ordered_json::array();
  for (const auto& [name, calls] : counts) array.push_back({{key, name}, {"calls", calls}});
  return array;
}

std::int64_t callsIn(const ordered_json& array) {
  std::int64_t sum = 0;
  for (const auto& item : array) sum += item["calls"].get<std::int64_t>();
  return sum;
}

// Holds the JSON tallies against the history, and the sums against one
// another: the months and the days, each with the calls of no real day,
// and the nodes with those below node 1, all come to the calls of the
// speeds seen.
void expectHistory(const std::string& text, const History& h) {
  const ordered_json j = ordered_json::parse(text, nullptr, false);
  ASSERT_FALSE(j.is_discarded()) << text;
  EXPECT_EQ(j["calls_by_month"], callsArray("month", h.months));
  EXPECT_EQ(j["calls_by_day"], callsArray("day", h.days));
  EXPECT_EQ(j["calls_without_real_day"], h.noRealDay);
  ordered_json cells = ordered_json::array();
  for (int d = 0; d < 7; ++d) cells.push_back(ordered_json(std::vector<std::int64_t>(24, 0)));
  for (const auto& [weekday, hour, calls] : h.cells) cells[weekday][hour] = calls;
  EXPECT_EQ(j["calls_by_weekday_hour"], cells);
  ordered_json nodes = ordered_json::array();
  for (std::size_t k = 0; k < h.nodes.size(); ++k) nodes.push_back({{"node", k + 1}, {"calls", h.nodes[k]}});
  EXPECT_EQ(j["calls_by_node"], nodes);
  EXPECT_EQ(j["calls_by_node_below_1"], h.nodeBelowOne);
  EXPECT_EQ(j["entries"]["outside_window"], h.outsideWindow);
  EXPECT_EQ(j["skipped_total"], h.skipped);

  const std::int64_t speeds = callsIn(j["speeds_seen"]);
  const std::int64_t noRealDay = j["calls_without_real_day"].get<std::int64_t>();
  EXPECT_GT(speeds, 0);
  EXPECT_EQ(callsIn(j["calls_by_month"]) + noRealDay, speeds);
  EXPECT_EQ(callsIn(j["calls_by_day"]) + noRealDay, speeds);
  EXPECT_EQ(callsIn(j["calls_by_node"]) + j["calls_by_node_below_1"].get<std::int64_t>(), speeds);
}

std::string logOf(const std::vector<std::string>& lines) {
  std::string log;
  for (const std::string& line : lines) log += line;
  return log;
}

struct Board {
  ScratchDir dir;
  explicit Board(const std::string& log) {
    dir.write("CALLOSCN.CFG", Config{}.text());
    dir.write("CALLERS.LOG", log);
  }
  std::string jsonOf(std::vector<std::string> args) {
    args.insert(args.end(), {"--json", "tallies.json"});
    const testing::ProgramRun run = runProgram(dir.path(), args);
    EXPECT_EQ(run.status, 0) << run.errors;
    return dir.read("tallies.json");
  }
};

TEST(HistoryJsonRunTest, SmallLogAcrossTheYear2000) {
  std::vector<std::string> withBad = kLines;
  withBad.insert(withBad.begin() + 4, kBadLine);
  History skippedOne = everyEntry();
  skippedOne.skipped = 1;
  History windowAndBad = windowed();
  windowAndBad.skipped = 1;
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> args;
    History expected;
  };
  const std::vector<Case> cases = {
      {"every entry", kLines, {}, everyEntry()},
      {"--skip-bad leaves one out", withBad, {"--skip-bad"}, skippedOne},
      {"a window", kLines, {"--since=1999-12-01", "--until=2000-12-31"}, windowed()},
      {"a window and --skip-bad", withBad, {"--since=1999-12-01", "--until=2000-12-31", "--skip-bad"}, windowAndBad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board(logOf(c.lines));
    expectHistory(board.jsonOf(c.args), c.expected);
  }
}

// 14000 times kLines, 8.6 MB, with the bad line once in the middle: four
// threads scan it in parts, and the file is that of one reader.
TEST(HistoryJsonRunTest, LogScannedInPartsCountsAsOneReader) {
  constexpr int kTimes = 14000;
  std::vector<std::string> lines;
  for (int k = 0; k < kTimes; ++k) {
    lines.insert(lines.end(), kLines.begin(), kLines.end());
    if (k == kTimes / 2) lines.push_back(kBadLine);
  }
  const std::string log = logOf(lines);
  ASSERT_GT(log.size(), 8u << 20);
  setenv("CALLOSCN_TEST_PROCESSORS", "4", 1);
  Board board(log);
  const std::string shared = board.jsonOf({"--skip-bad"});
  const std::string alone = board.jsonOf({"--skip-bad", "--threads=1"});
  const std::string sharedWindow = board.jsonOf({"--skip-bad", "--since=1999-12-01", "--until=2000-12-31"});
  const std::string aloneWindow = board.jsonOf({"--skip-bad", "--since=1999-12-01", "--until=2000-12-31", "--threads=1"});
  unsetenv("CALLOSCN_TEST_PROCESSORS");
  History every = times(everyEntry(), kTimes);
  every.skipped = 1;
  History window = times(windowed(), kTimes);
  window.skipped = 1;
  expectHistory(shared, every);
  expectHistory(sharedWindow, window);
  EXPECT_EQ(shared, alone);
  EXPECT_EQ(sharedWindow, aloneWindow);
}

}  // namespace
}  // namespace calloscn
