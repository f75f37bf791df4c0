// The JSON tallies, read back with the JSON library and held against values
// worked out by hand: every count of the worked example, the board's name
// and the skipped lines turned from code page 437 into UTF-8 with JSON's
// escapes, the window and the dates, the speeds seen in their order, the
// exact text of an empty board's file, and the file replaced as a whole.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "report_test_support.h"
#include "reports/tallies_json.h"
#include "system/run_error.h"
#include "system/sysio.h"

namespace calloscn {
namespace {

using nlohmann::json;
using report_test::exampleSettings;
using report_test::exampleTallies;
using report_test::readFile;
using report_test::ScratchDirectory;
using report_test::writeFile;

// The fields not set here keep their defaults, which the tests rely on: no window, no dates, no
// speeds seen, nothing skipped and an empty history.
RunFacts exampleFacts() {
  RunFacts facts;
  facts.version = "1.0.0";
  facts.entriesRead = 140;
  return facts;
}

// Throws on text that is not valid JSON, which fails the calling test. The result ignores spacing
// and member order, so layout has to be checked on the text itself.
json parsed(const std::string& text) { return json::parse(text); }

// Gives the names of the outermost members in file order. It needs ordered_json, because the plain
// json type sorts members by name and would hide a wrong order.
std::vector<std::string> keysOf(const std::string& text) {
  const nlohmann::ordered_json j = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (const auto& item : j.items()) keys.push_back(item.key());
  return keys;
}

TEST(TalliesJson, WorkedExampleHoldsEveryCountAndTotal) {
  const std::string text = talliesJson(exampleSettings(), exampleTallies(), exampleFacts());
  const json j = parsed(text);
  EXPECT_EQ(j["format"], 1);
  EXPECT_EQ(j["version"], "1.0.0");
  EXPECT_EQ(j["board"], "Harbour Light");
  // Without a window or dated entries the members are still there, holding null, so a reader need
  // not test whether they exist.
  EXPECT_TRUE(j["window"].is_null());
  EXPECT_TRUE(j["first_date"].is_null());
  EXPECT_TRUE(j["last_date"].is_null());
  // 3+1+1+2+4+6+8+9+10+9+7+8+9+10+12+15+14+11+8+5 calls have an hour.
  EXPECT_EQ(j["entries"], json::parse(R"({"read": 140, "counted_by_hour": 152, "accepted": 132,
                                          "outside_window": 0, "left_out_as_bad": 0})"));
  // The expected 152 calls counted by hour are more than the 140 entries read, so that total has
  // to come from adding up this array and not from the facts.
  EXPECT_EQ(j["calls_by_hour"],
            json::parse("[3, 1, 0, 0, 0, 0, 1, 2, 4, 6, 8, 9, 10, 9, 7, 8, 9, 10, 12, 15, 14, 11, 8, 5]"));
  EXPECT_EQ(j["calls_by_weekday"], json::parse("[20, 18, 19, 22, 21, 17, 15]"));
  // Slots 5, 7 and 8 are unused.
  EXPECT_EQ(j["calls_by_slot"], json::parse(R"([
    {"slot": 1, "rate": 300, "calls": 2},
    {"slot": 2, "rate": 2400, "calls": 10},
    {"slot": 3, "rate": 9600, "calls": 25},
    {"slot": 4, "rate": 14400, "calls": 40},
    {"slot": 6, "rate": 28800, "calls": 55}])"));
  // The speeds seen come from the facts alone. They stay empty here although five slots have
  // calls.
  EXPECT_EQ(j["speeds_seen"], json::array());
  EXPECT_EQ(j["skipped"], json::array());
  EXPECT_EQ(j["skipped_total"], 0);
}

TEST(TalliesJson, MembersComeInTheDocumentedOrder) {
  const std::vector<std::string> expected = {"format",         "version",       "board",         "window",
                                             "first_date",     "last_date",     "entries",       "calls_by_hour",
                                             "calls_by_weekday", "calls_by_slot", "speeds_seen", "skipped",
                                             "skipped_total", "calls_by_month", "calls_by_day",
                                             "calls_without_real_day", "calls_by_weekday_hour", "calls_by_node",
                                             "calls_by_node_below_1"};
  // The logs are not set in these facts, so no "logs" member may appear at the end.
  EXPECT_EQ(keysOf(talliesJson(exampleSettings(), exampleTallies(), exampleFacts())), expected);
  const std::string text = talliesJson(exampleSettings(), exampleTallies(), exampleFacts());
  // Parsed values cannot show the layout, so these two checks look for pieces of the raw text: two
  // blanks of indent for each level, and a comma after a closing bracket that another member
  // follows.
  EXPECT_NE(text.find("\"entries\": {\n    \"read\": 140,\n    \"counted_by_hour\": 152,\n    \"accepted\": 132,\n"
                      "    \"outside_window\": 0,\n    \"left_out_as_bad\": 0\n  },"),
            std::string::npos);
  EXPECT_NE(text.find("{\n      \"slot\": 6,\n      \"rate\": 28800,\n      \"calls\": 55\n    }\n  ],"),
            std::string::npos);
}

// The whole file of a board with no name, no speeds and no calls: the
// layout, the indent and the single LF at the end.
TEST(TalliesJson, EmptyBoardIsThisExactText) {
  RunFacts facts;
  facts.version = "1.0.0";
  // Seven rows of 24 zeros, each value on a line of its own.
  std::string zeroWeekdays;
  // Commas go between values and rows only: hour 23 and row 6 end without one, as JSON allows no
  // trailing comma.
  for (int d = 0; d < 7; ++d) {
    zeroWeekdays += "    [\n";
    for (int h = 0; h < 24; ++h) zeroWeekdays += h < 23 ? "      0,\n" : "      0\n";
    zeroWeekdays += d < 6 ? "    ],\n" : "    ]\n";
  }
  const std::string expected =
      "{\n"
      "  \"format\": 1,\n"
      "  \"version\": \"1.0.0\",\n"
      "  \"board\": \"\",\n"
      "  \"window\": null,\n"
      "  \"first_date\": null,\n"
      "  \"last_date\": null,\n"
      "  \"entries\": {\n"
      "    \"read\": 0,\n"
      "    \"counted_by_hour\": 0,\n"
      "    \"accepted\": 0,\n"
      "    \"outside_window\": 0,\n"
      "    \"left_out_as_bad\": 0\n"
      "  },\n"
      "  \"calls_by_hour\": [\n"
      "    0,\n    0,\n    0,\n    0,\n    0,\n    0,\n    0,\n    0,\n"
      "    0,\n    0,\n    0,\n    0,\n    0,\n    0,\n    0,\n    0,\n"
      "    0,\n    0,\n    0,\n    0,\n    0,\n    0,\n    0,\n    0\n"
      "  ],\n"
      "  \"calls_by_weekday\": [\n"
      "    0,\n    0,\n    0,\n    0,\n    0,\n    0,\n    0\n"
      "  ],\n"
      "  \"calls_by_slot\": [],\n"
      "  \"speeds_seen\": [],\n"
      "  \"skipped\": [],\n"
      "  \"skipped_total\": 0,\n"
      "  \"calls_by_month\": [],\n"
      "  \"calls_by_day\": [],\n"
      "  \"calls_without_real_day\": 0,\n"
      "  \"calls_by_weekday_hour\": [\n" +
      zeroWeekdays +
      "  ],\n"
      "  \"calls_by_node\": [],\n"
      "  \"calls_by_node_below_1\": 0\n"
      "}\n";
  // Default settings and tallies stand for the empty board. Its empty lists are written as [] on
  // one line, while the fixed tables of hours and weekdays are written out with their zeros.
  EXPECT_EQ(talliesJson(ReportSettings{}, Tallies{}, facts), expected);
}

// One board name in three forms, so that a case can check both the value after parsing and the
// bytes in the file.
struct NameCase {
  const char* what;
  std::string cp437;    // the configured name's bytes
  std::string utf8;     // the name a tool reads
  std::string written;  // the member as it stands in the file
};

TEST(TalliesJson, BoardNameIsUtf8WithJsonEscapes) {
  // Bytes from 0x80 up are mapped through code page 437, so 0x82 becomes U+00E9, the UTF-8 bytes
  // C3 A9. Bytes below 0x20 stay control characters and are escaped. "A\x01" "B" is split because
  // B would otherwise be read as a further hex digit, and the nul case gives its length 3 because
  // a plain C string would end at the nul.
  const std::vector<NameCase> cases = {
      {"accented letter", "Caf\x82", "Caf\xC3\xA9", "\"board\": \"Caf\xC3\xA9\""},
      {"box rule", "\xC4\xC4 Light \xC4\xC4", "\xE2\x94\x80\xE2\x94\x80 Light \xE2\x94\x80\xE2\x94\x80",
       "\"board\": \"\xE2\x94\x80\xE2\x94\x80 Light \xE2\x94\x80\xE2\x94\x80\""},
      {"block, sharp s, no-break space", "\xDB\xE1\xFF", "\xE2\x96\x88\xC3\x9F\xC2\xA0",
       "\"board\": \"\xE2\x96\x88\xC3\x9F\xC2\xA0\""},
      {"double quotes", "The \"Hub\"", "The \"Hub\"", R"("board": "The \"Hub\"")"},
      {"backslash", "C:\\BBS", "C:\\BBS", R"("board": "C:\\BBS")"},
      {"control byte stays a control", "A\x01" "B", "A\x01" "B", R"("board": "A\u0001B")"},
      {"escape byte", "\x1B[1mHub", "\x1B[1mHub", R"("board": "\u001b[1mHub")"},
      {"tab", "A\tB", "A\tB", R"("board": "A\tB")"},
      {"nul byte", std::string("A\0B", 3), std::string("A\0B", 3), R"("board": "A\u0000B")"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    ReportSettings settings;
    settings.bbsName = c.cp437;
    const std::string text = talliesJson(settings, Tallies{}, exampleFacts());
    EXPECT_EQ(parsed(text)["board"], c.utf8);
    EXPECT_NE(text.find(c.written), std::string::npos) << text;
  }
}

// The optional values mirror the facts: an empty window means that none was set, while a window
// with one empty end is open on that side.
struct DateCase {
  const char* what;
  std::optional<JsonWindow> window;
  std::optional<JsonDate> first;
  std::optional<JsonDate> last;
  const char* expected;  // window, first_date and last_date as JSON
};

TEST(TalliesJson, WindowAndDatesSeen) {
  // A window with one end missing is still an object, with null for that end. The last case shows
  // that the window and the dates are independent: the window is written although both dates are
  // null. Months and days are padded to two digits, so 9 January gives "2000-01-09".
  const std::vector<DateCase> cases = {
      {"no window, no date", std::nullopt, std::nullopt, std::nullopt,
       R"({"window": null, "first_date": null, "last_date": null})"},
      {"both ends", JsonWindow{JsonDate{2024, 3, 1}, JsonDate{2024, 3, 31}}, JsonDate{2024, 3, 2},
       JsonDate{2024, 3, 30},
       R"({"window": {"since": "2024-03-01", "until": "2024-03-31"},
           "first_date": "2024-03-02", "last_date": "2024-03-30"})"},
      {"since alone", JsonWindow{JsonDate{1999, 12, 31}, std::nullopt}, JsonDate{1999, 12, 31},
       JsonDate{2000, 1, 9},
       R"({"window": {"since": "1999-12-31", "until": null},
           "first_date": "1999-12-31", "last_date": "2000-01-09"})"},
      {"until alone", JsonWindow{std::nullopt, JsonDate{2000, 2, 29}}, JsonDate{1969, 1, 1},
       JsonDate{2000, 2, 29},
       R"({"window": {"since": null, "until": "2000-02-29"},
           "first_date": "1969-01-01", "last_date": "2000-02-29"})"},
      {"a window holding no entry", JsonWindow{JsonDate{2068, 12, 1}, JsonDate{2068, 12, 31}}, std::nullopt,
       std::nullopt,
       R"({"window": {"since": "2068-12-01", "until": "2068-12-31"},
           "first_date": null, "last_date": null})"},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunFacts facts = exampleFacts();
    facts.window = c.window;
    facts.firstDate = c.first;
    facts.lastDate = c.last;
    const json j = parsed(talliesJson(exampleSettings(), exampleTallies(), facts));
    // Both sides are compared as parsed values, so the line breaks inside the expected raw strings
    // do not matter.
    const json expected = json::parse(c.expected);
    EXPECT_EQ(j["window"], expected["window"]);
    EXPECT_EQ(j["first_date"], expected["first_date"]);
    EXPECT_EQ(j["last_date"], expected["last_date"]);
  }
}

TEST(TalliesJson, SpeedsSeenByCallsThenRate) {
  RunFacts facts = exampleFacts();
  // The list is deliberately out of order and has two ties. Most calls come first, and equal
  // counts go by rising rate: 300 before 2400 at 10 calls, 1200.5 before 115200 at 3. A speed of 0
  // is kept here, unlike an unused slot.
  facts.speedsSeen = {{2400, 10}, {115200, 3}, {300, 10}, {1200.5f, 3}, {9600, 25}, {0, 1}};
  const json j = parsed(talliesJson(exampleSettings(), exampleTallies(), facts));
  EXPECT_EQ(j["speeds_seen"], json::parse(R"([
    {"rate": 9600, "calls": 25},
    {"rate": 300, "calls": 10},
    {"rate": 2400, "calls": 10},
    {"rate": 1200.5, "calls": 3},
    {"rate": 115200, "calls": 3},
    {"rate": 0, "calls": 1}])"));
}

// A rate with both its written form and its value, since several spellings of a number parse to
// the same double.
struct RateCase {
  const char* what;
  float rate;
  const char* written;  // the number as it stands in the file
  double value;         // what a tool reads
};

// A rate is the single's exact value; a whole one has no fraction.
TEST(TalliesJson, RatesAreTheSinglesExactValues) {
  // A single cannot hold 1200.1; the nearest one is 1200.0999755859375, and that is what must be
  // written. 1e20f is whole but too large for a 64-bit integer, so it is written with an exponent.
  const std::vector<RateCase> cases = {
      {"whole", 115200, "115200", 115200.0},
      {"half", 1200.5f, "1200.5", 1200.5},
      {"not exact in binary", 1200.1f, "1200.0999755859375", 1200.0999755859375},
      {"negative", -300, "-300", -300.0},
      {"beyond 64 bits", 1e20f, "1.0000000200408773e+20", 100000002004087734272.0},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.what);
    ReportSettings settings;
    // The rate goes into index 2, which the file must call slot 3, as slots are numbered from 1.
    // The case with -300 expects an entry too: here only a rate of 0 leaves a slot out, while the
    // statistics log drops negative rates as well.
    settings.baudRates = {0, 0, c.rate, 0, 0, 0, 0, 0};
    Tallies tallies;
    tallies.callsByBaud[2] = 7;
    RunFacts facts = exampleFacts();
    facts.speedsSeen = {{c.rate, 7}};
    const std::string text = talliesJson(settings, tallies, facts);
    const json j = parsed(text);
    // Has to stop the test when it fails, because indexing a constant json array past its end is
    // undefined.
    ASSERT_EQ(j["calls_by_slot"].size(), 1u);
    EXPECT_EQ(j["calls_by_slot"][0]["slot"], 3);
    EXPECT_EQ(j["calls_by_slot"][0]["rate"].get<double>(), c.value);
    EXPECT_EQ(j["calls_by_slot"][0]["calls"], 7);
    EXPECT_EQ(j["speeds_seen"][0]["rate"].get<double>(), c.value);
    // The comma and line end after the number make the match exact: "115200.0" would not pass for
    // "115200".
    EXPECT_NE(text.find(std::string("\"rate\": ") + c.written + ",\n"), std::string::npos) << text;
  }
}

TEST(TalliesJson, SkippedEntriesWithLineNumbersAndUtf8Text) {
  RunFacts facts = exampleFacts();
  // Each entry holds the line number, the reason and the text in code page 437, where byte 0x90 is
  // U+00C9. The fourth value marks a text that was cut; only that entry gets a "cut" member, the
  // others have none instead of a false.
  facts.skipped = {{12, "month", "JOHN SMITH called at 14:05 on 00-25-95"},
                   {40, "day", "REN\x90 \"R\" called at 09:00 on 02-32-95\t\x01"},
                   {41, "node", ""},
                   {57, "node", "LONG LINE", true}};
  facts.outsideWindow = 6;
  // Far more than the four entries listed, to show that skipped_total is taken from this count and
  // not from the length of the list.
  facts.leftOutAsBad = 10004;
  const std::string text = talliesJson(exampleSettings(), exampleTallies(), facts);
  const json j = parsed(text);
  EXPECT_EQ(j["skipped"], json::parse(R"([
    {"line": 12, "reason": "month", "text": "JOHN SMITH called at 14:05 on 00-25-95"},
    {"line": 40, "reason": "day", "text": "REN\u00c9 \"R\" called at 09:00 on 02-32-95\t\u0001"},
    {"line": 41, "reason": "node", "text": ""},
    {"line": 57, "reason": "node", "text": "LONG LINE", "cut": true}])"));
  EXPECT_EQ(j["skipped_total"], 10004);
  EXPECT_EQ(j["entries"]["outside_window"], 6);
  EXPECT_EQ(j["entries"]["left_out_as_bad"], 10004);
  // Pins the place of "cut" as the last member of its entry, and of skipped_total directly after
  // the list.
  EXPECT_NE(text.find("{\n      \"line\": 57,\n      \"reason\": \"node\",\n      \"text\": \"LONG LINE\",\n"
                      "      \"cut\": true\n    }\n  ],\n  \"skipped_total\": 10004,\n  \"calls_by_month\": []"),
            std::string::npos)
      << text;
}

// Tests of writing the file follow: it replaces an old one as a whole, and
// a failure leaves the old one as it was.

const std::string kOldTallies = "{\"format\": 1, \"board\": \"last week\"}\n";

// A history across the turn of the year 2000: the months between the
// first and the last with calls are written with 0, the days only where
// there were calls; the logs, when listed, stay the last member; and the
// members the program writes itself are laid out as the JSON library lays
// out the rest, byte for byte.
TEST(TalliesJson, HistoryByMonthDayWeekdayHourAndNode) {
  RunFacts facts = exampleFacts();
  // The keys are dates as year * 10000 + month * 100 + day, so 19991130 is 30 November 1999 and
  // sorting by number is sorting by date.
  facts.history.byDay = {{19991130, 2}, {20000229, 1}, {20000301, 4}};
  facts.history.noRealDay = 3;
  // The first index is the weekday from 0 for Sunday, the second the hour. This table is written
  // as given and not checked against byDay: it has 5 calls for the Wednesday where byDay has 4.
  facts.history.byWeekdayHour[2][23] = 2;  // Tuesday 30 November 1999, 23:00
  facts.history.byWeekdayHour[3][0] = 5;   // Wednesday 1 March 2000, 0:00 ...
  facts.history.byWeekdayHour[2][7] = 1;   // ... and Tuesday 29 February, 7:00
  // Index 0 is node 1. Node 2 has no calls but must still be listed with 0, so that the nodes run
  // on without a gap.
  facts.history.byNode = {5, 0, 7};
  facts.history.nodeBelowOne = 2;
  struct LogsCase {
    const char* what;
    std::optional<std::vector<JsonLog>> logs;
    std::string last;  // the last member
  };
  // Without a list there is no "logs" member at all. In the list, an empty second value leaves
  // "member" out, as for A.LOG, while the log inside OLD.ZIP names both the file and the member.
  const std::vector<LogsCase> cases = {
      {"one plain log", std::nullopt, "calls_by_node_below_1"},
      {"logs listed", std::vector<JsonLog>{{"A.LOG", "", 17, false}, {"OLD.ZIP", "B.LOG", 3, false}}, "logs"},
  };
  for (const LogsCase& c : cases) {
    SCOPED_TRACE(c.what);
    facts.logs = c.logs;
    const std::string text = talliesJson(exampleSettings(), exampleTallies(), facts);
    // Read keeping the members' order, which the expected values give too.
    using ordered = nlohmann::ordered_json;
    const ordered j = ordered::parse(text);
    // Writing the parsed text again with an indent of 2 must give the same bytes, which proves the
    // layout of every member at once. This works only with the ordered type, as a sorted one would
    // move the members.
    EXPECT_EQ(text, j.dump(2) + "\n");
    EXPECT_EQ(keysOf(text).back(), c.last);
    // Five months for three dates: December 1999 and January 2000 had no calls and fill the gap,
    // so the step from month 12 to month 1 of the next year is covered too.
    EXPECT_EQ(j["calls_by_month"], ordered::parse(R"([
      {"month": "1999-11", "calls": 2},
      {"month": "1999-12", "calls": 0},
      {"month": "2000-01", "calls": 0},
      {"month": "2000-02", "calls": 1},
      {"month": "2000-03", "calls": 4}])"));
    EXPECT_EQ(j["calls_by_day"], ordered::parse(R"([
      {"day": "1999-11-30", "calls": 2},
      {"day": "2000-02-29", "calls": 1},
      {"day": "2000-03-01", "calls": 4}])"));
    EXPECT_EQ(j["calls_without_real_day"], 3);
    ordered weekdays = ordered::array();
    for (int d = 0; d < 7; ++d) weekdays.push_back(ordered(std::vector<int>(24, 0)));
    weekdays[2][23] = 2;
    weekdays[3][0] = 5;
    weekdays[2][7] = 1;
    EXPECT_EQ(j["calls_by_weekday_hour"], weekdays);
    EXPECT_EQ(j["calls_by_node"],
              ordered::parse(R"([{"node": 1, "calls": 5}, {"node": 2, "calls": 0}, {"node": 3, "calls": 7}])"));
    EXPECT_EQ(j["calls_by_node_below_1"], 2);
    if (c.logs) {
      EXPECT_EQ(j["logs"], ordered::parse(R"([{"file": "A.LOG", "entries_read": 17},
                                           {"file": "OLD.ZIP", "member": "B.LOG", "entries_read": 3}])"));
    }
  }
}

TEST(TalliesJsonFile, ReplacesTheOldFile) {
  ScratchDirectory scratch("tallies_json");
  const std::filesystem::path path = scratch.path() / "tallies.json";
  // The old file is made longer than the new one by 5000 blanks, so a file overwritten in place
  // without being shortened would show a leftover tail.
  writeFile(path, kOldTallies + std::string(5000, ' '));
  writeTalliesJson(path.string(), exampleSettings(), exampleTallies(), exampleFacts());
  const std::string text = readFile(path);
  EXPECT_EQ(text, talliesJson(exampleSettings(), exampleTallies(), exampleFacts()));
  const json j = parsed(text);
  EXPECT_EQ(j["board"], "Harbour Light");
  EXPECT_EQ(j["calls_by_weekday"], json::parse("[20, 18, 19, 22, 21, 17, 15]"));
  // The JSON file uses plain LF line ends, unlike the statistics log and the bulletins with their
  // CR LF.
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(text.back(), '\n');
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
    names.push_back(entry.path().filename().string());
  }
  // Any temporary file left beside the new one would appear in this list.
  EXPECT_EQ(names, std::vector<std::string>{"tallies.json"});
}

TEST(TalliesJsonFile, DiskFullLeavesTheOldFile) {
  ScratchDirectory scratch("tallies_json_full");
  const std::filesystem::path path = scratch.path() / "tallies.json";
  writeFile(path, kOldTallies);
  // Stays 0 when no RunError is thrown, so a write that wrongly succeeds fails the check for 61
  // below.
  int number = 0;
  {
    SysCallsGuard guard;
    // Fails like the system call on a full disk, with -1 and the reason in errno, so the test
    // needs no full disk. The override is set inside its own block, and the old file is read back
    // only after that block has ended.
    sysCalls().write = [](int, const void*, size_t) -> ssize_t {
      errno = ENOSPC;
      return -1;
    };
    try {
      writeTalliesJson(path.string(), exampleSettings(), exampleTallies(), exampleFacts());
    } catch (const RunError& error) {
      number = error.number;
    }
  }
  EXPECT_EQ(number, 61);
  // The old content must be complete, so the failed write may not have touched the file under its
  // final name. The directory listing below shows that the unfinished copy was removed as well.
  EXPECT_EQ(readFile(path), kOldTallies);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"tallies.json"});
}

}  // namespace
}  // namespace calloscn
