// The board's web page, written for a small board made by hand and read
// back by html5lib: its tables hold the figures worked out by hand, a
// hostile board name shows as its characters, the page asks for nothing
// and runs nothing, the bulletin's rows are 80 cells in the colours of
// their codes, its ids are unique, every chart has its text, and tidy and
// html5lib's strict parser find no error in it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "report_test_support.h"
#include "reports/bulletin.h"
#include "reports/html_page.h"

namespace calloscn {
namespace {

using nlohmann::json;
using report_test::readFile;
using report_test::ScratchDirectory;

// The hostile name: a page that took it for markup would run it.
constexpr const char* kHostileName = "<script>alert(1)</script>";

// The nine colour choices are all different, so a cell painted in another role's colour shows up
// in the cell test. The speeds leave slots 3 and 5 to 8 at zero, which the page has to list as
// unused.
ReportSettings fixedSettings() {
  ReportSettings settings;
  settings.bbsName = kHostileName;
  settings.baudRates = {300, 2400, 0, 14400, 0, 0, 0, 0};
  // title 14, frame 4, block 11, heading 7, name 6, summary 1, day names 13, speeds 9, figures 2
  report_test::setColours(settings, {14, 4, 11, 7, 6, 1, 13, 9, 2});
  // The lead-in codes stand on a line of their own before the top border. They are row 0 of the
  // bulletin, which puts the top border at row 1 in the row numbers used below.
  settings.codes.leadInCodes = "\x0c\x03";
  settings.codes.closingCodes = "\x10";
  return settings;
}

// The hours add up to 2 + 1 + 5 + 3 = 11 and the weekdays to 11 as well, while the speeds add up
// to 3 + 4 + 2 = 9, the same as acceptedCalls. A changed figure has to be carried into the
// expected tables, the facts and the bulletin cells.
Tallies fixedTallies() {
  Tallies tallies;
  tallies.callsByHour = {2, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 3};
  tallies.callsByDay = {1, 2, 0, 3, 1, 0, 4};
  tallies.callsByBaud = {3, 4, 0, 2, 0, 0, 0, 0};
  tallies.acceptedCalls = 9;
  tallies.callersSeen = 12;
  return tallies;
}

// Facts that go with the settings and tallies passed in. The entries balance: 17 read, less 4
// outside the window and 2 bad, leaves the 11 counted by hour. The months, nodes and configured
// slots total 10, 8 and 9 instead, so a table closed with the wrong one of these sums fails.
PageFacts fixedFacts(const ReportSettings& settings, const Tallies& tallies) {
  PageFacts facts;
  facts.run.version = "1.0.0";
  facts.run.window = JsonWindow{JsonDate{1999, 12, 1}, JsonDate{2000, 3, 31}};
  facts.run.firstDate = JsonDate{1999, 12, 30};
  facts.run.lastDate = JsonDate{2000, 3, 2};
  facts.run.entriesRead = 17;
  facts.run.outsideWindow = 4;
  facts.run.leftOutAsBad = 2;
  // Out of order on purpose of the test: the page must list these speeds in ascending order.
  // 1200.5 matches no configured slot and checks that a fraction is kept.
  facts.run.speedsSeen = {{2400, 5}, {300, 3}, {14400, 2}, {1200.5f, 1}};
  facts.logsRead = {"CALLERS.LOG", "OLD.ZIP(A.LOG)", "standard input"};
  facts.runTime = "2026-12-26 04:30:12 +0100";
  // Days are keyed as year, month and day in one number. None falls in January 2000, yet the month
  // table must still give that month a row with 0, between December 1999 and February 2000.
  facts.run.history.byDay = {{19991230, 1}, {20000229, 2}, {20000302, 4}};
  facts.run.history.noRealDay = 3;
  // The first index is the weekday counted from Sunday, the second the hour: [0][19] is Sunday at
  // 19:00, [6][23] Saturday at 23:00.
  facts.run.history.byWeekdayHour[0][19] = 2;
  facts.run.history.byWeekdayHour[2][0] = 1;
  facts.run.history.byWeekdayHour[6][23] = 4;
  // Element 0 belongs to node 1, so the zero in the middle is node 2, which keeps its row in the
  // table.
  facts.run.history.byNode = {5, 0, 2};
  facts.run.history.nodeBelowOne = 1;
  facts.colourBulletin = colourBulletinText(settings, computeBulletinFigures(settings, tallies), tallies);
  return facts;
}

// What html5lib makes of the page, as JSON: the tables by caption (every
// row's cells, the head's too), the facts, the bulletin's rows, the charts,
// every id and every address the page names.
constexpr const char* kReadPage = R"PY(
import html5lib, json, re, sys
doc = html5lib.parse(open(sys.argv[1], "rb"), namespaceHTMLElements=False)
def tag(e): return e.tag.split("}")[-1] if isinstance(e.tag, str) else ""
def text(e): return "".join(e.itertext()).strip()
out = {"tables": {}, "facts": [], "rows": [], "charts": [], "ids": [], "addresses": [], "scripts": 0}
for e in doc.iter():
    t = tag(e)
    if "id" in e.attrib: out["ids"].append(e.attrib["id"])
    for name in ("src", "href", "action", "data", "poster", "xlink:href"):
        if name in e.attrib: out["addresses"].append(e.attrib[name])
    if "style" in e.attrib: out["addresses"] += re.findall(r"url\(([^)]*)\)", e.attrib["style"])
    if t == "style": out["addresses"] += re.findall(r"url\(([^)]*)\)", text(e)) + re.findall(r"@import\s+(\S+)", text(e))
    if t == "script": out["scripts"] += 1
    if t == "table":
        rows = [[text(c) for c in r if tag(c) in ("th", "td")] for r in e.iter() if tag(r) == "tr"]
        out["tables"][text(e.find("caption"))] = rows
    if t == "dl":
        items = list(e)
        for dt, dd in zip(items[0::2], items[1::2]):
            lis = [text(li) for li in dd.iter() if tag(li) == "li"]
            out["facts"].append([text(dt), "|".join(lis) if lis else text(dd)])
    if t == "div" and e.attrib.get("class") == "row":
        cells, line = e[0], e[1]
        out["rows"].append({"cells": [[c.attrib.get("class", ""), c.text or ""] for c in cells],
                            "hidden": cells.attrib.get("aria-hidden"), "text": line.text or ""})
    if t == "svg":
        titles = [text(c) for c in e if tag(c) == "title"]
        out["charts"].append({"role": e.attrib.get("role"), "label": e.attrib.get("aria-label", ""),
                              "title": titles[0] if titles else ""})
json.dump(out, sys.stdout)
)PY";

// The exit status of a shell command, its output in outputPath.
int run(const std::string& command, const std::string& outputPath) {
  // Both output streams go to the one file, so a tool's complaints can be printed when a check
  // fails. They would also spoil the JSON if the reader script wrote any. A command that did not
  // exit by itself gives -1, which no real exit status can be.
  const int status = std::system((command + " >" + outputPath + " 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The page of the fixed board, written as the program writes it, and what
// html5lib reads in it.
class HtmlPageTest : public ::testing::Test {
 protected:
  // Runs once for the suite, because writing the page and starting Python for each test would
  // repeat the same work. The order matters: the page must be on disk before the script reads it,
  // and the script must have finished before its JSON is parsed. Nothing is asserted here; SetUp
  // looks at the results.
  static void SetUpTestSuite() {
    dir_ = new ScratchDirectory("html_page");
    pagePath_ = (dir_->path() / "board.html").string();
    const ReportSettings settings = fixedSettings();
    const Tallies tallies = fixedTallies();
    writeHtmlPage(pagePath_, settings, tallies, fixedFacts(settings, tallies));
    page_ = new std::string(readFile(pagePath_));
    const std::string script = (dir_->path() / "read_page.py").string();
    report_test::writeFile(script, kReadPage);
    const std::string output = (dir_->path() / "read_page.json").string();
    readStatus_ = run("/usr/bin/python3 " + script + " " + pagePath_, output);
    // With exceptions turned off, broken JSON gives a discarded value instead of a throw. That
    // value is not an object, so SetUp reports it.
    read_ = new json(json::parse(readFile(output), nullptr, false));
  }
  static void TearDownTestSuite() {
    delete read_;
    delete page_;
    delete dir_;
  }
  // A fatal failure here keeps the test body from running, so the tests can use the page and its
  // reading without checking them again. The exit status is looked at before the JSON, so that a
  // reader that failed is named as the cause.
  void SetUp() override {
    ASSERT_FALSE(page_->empty()) << "no page was written";
    ASSERT_EQ(readStatus_, 0) << "html5lib could not read the page";
    ASSERT_TRUE(read_->is_object()) << "no reading of the page";
  }

  // Const, so a test cannot add a key by indexing. Indexing a const object with a key it lacks is
  // undefined, so a key that may be absent needs contains() first.
  static const json& reading() { return *read_; }

  // Static because googletest builds a new fixture object for each test, while the page and its
  // reading are shared by them all.
  static inline ScratchDirectory* dir_ = nullptr;
  static inline std::string pagePath_;
  static inline std::string* page_ = nullptr;
  static inline json* read_ = nullptr;
  // Starts at a failure value, so a reader that was not run does not pass for one that succeeded.
  static inline int readStatus_ = -1;
};

using Rows = std::vector<std::vector<std::string>>;

// Rows of a table of a key and one count.
Rows countRows(const std::vector<std::string>& keys, const std::vector<int>& counts) {
  Rows rows;
  // The keys set the number of rows; counts must be at least as long, as its index is not checked.
  for (std::size_t k = 0; k < keys.size(); ++k) rows.push_back({keys[k], std::to_string(counts[k])});
  return rows;
}

// The head is taken by value and extended, so the caller's rows stay as they are. Nested calls
// build a table from its heading row, its counts and its total row.
Rows joined(Rows head, const Rows& more) {
  head.insert(head.end(), more.begin(), more.end());
  return head;
}

TEST_F(HtmlPageTest, TablesHoldTheFiguresOfTheBoard) {
  const std::vector<std::string> hours = {"00:00", "01:00", "02:00", "03:00", "04:00", "05:00", "06:00", "07:00",
                                          "08:00", "09:00", "10:00", "11:00", "12:00", "13:00", "14:00", "15:00",
                                          "16:00", "17:00", "18:00", "19:00", "20:00", "21:00", "22:00", "23:00"};
  const std::vector<std::string> z24(24, "0");
  // A row of 26 cells: the day, 24 hours and the total. Cell 0 is the day, so hour 19 lands in
  // cell 20. At most one hour has calls, which makes the total equal to that cell. Hour 24 stands
  // for a day without calls, and the calls argument is then ignored.
  auto weekdayHourRow = [&](const std::string& day, std::size_t hour, const std::string& calls) {
    std::vector<std::string> row = {day};
    row.insert(row.end(), z24.begin(), z24.end());
    if (hour < 24) row[hour + 1] = calls;
    row.push_back(hour < 24 ? calls : "0");
    return row;
  };
  std::vector<std::string> weekdayHourHead = {"Weekday", "00", "01", "02", "03", "04", "05", "06", "07", "08",
                                              "09", "10", "11", "12", "13", "14", "15", "16", "17", "18",
                                              "19", "20", "21", "22", "23", "All"};
  // The two speed tables count differently: 2400 has 4 calls in its slot but 5 among the speeds
  // seen, and 1200.5 appears in the second table alone. The month total is 1 + 0 + 2 + 4 for the
  // months plus 3 without a real day, 10 in all; the node total is 1 + 5 + 0 + 2 = 8.
  const std::map<std::string, Rows> expected = {
      {"Calls by hour",
       joined({{"Hour", "Calls"}},
              joined(countRows(hours, {2, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 3}),
                     {{"All hours", "11"}}))},
      {"Calls by weekday",
       {{"Weekday", "Calls"}, {"Sunday", "1"}, {"Monday", "2"}, {"Tuesday", "0"}, {"Wednesday", "3"},
        {"Thursday", "1"}, {"Friday", "0"}, {"Saturday", "4"}, {"All days", "11"}}},
      {"Calls by weekday and hour",
       {weekdayHourHead, weekdayHourRow("Sunday", 19, "2"), weekdayHourRow("Monday", 24, ""),
        weekdayHourRow("Tuesday", 0, "1"), weekdayHourRow("Wednesday", 24, ""), weekdayHourRow("Thursday", 24, ""),
        weekdayHourRow("Friday", 24, ""), weekdayHourRow("Saturday", 23, "4")}},
      {"Calls by configured speed",
       {{"Slot", "Speed", "Calls"}, {"1", "300", "3"}, {"2", "2400", "4"}, {"3", "unused", "0"},
        {"4", "14400", "2"}, {"5", "unused", "0"}, {"6", "unused", "0"}, {"7", "unused", "0"},
        {"8", "unused", "0"}, {"All slots", "", "9"}}},
      {"Calls at every speed seen",
       {{"Speed", "Calls"}, {"300", "3"}, {"1200.5", "1"}, {"2400", "5"}, {"14400", "2"}, {"All speeds", "11"}}},
      {"Calls by month",
       {{"Month", "Calls"}, {"December 1999", "1"}, {"January 2000", "0"}, {"February 2000", "2"},
        {"March 2000", "4"}, {"No real day", "3"}, {"All", "10"}}},
      {"Calls by node",
       {{"Node", "Calls"}, {"0 and below", "1"}, {"1", "5"}, {"2", "0"}, {"3", "2"}, {"All nodes", "8"}}},
  };
  // Equal sizes, together with the lookup of each caption, mean that the page has no table beyond
  // those expected. Tables are keyed by caption, so two with the same caption would count as one
  // here.
  ASSERT_EQ(reading()["tables"].size(), expected.size());
  for (const auto& [caption, rows] : expected) {
    SCOPED_TRACE(caption);
    ASSERT_TRUE(reading()["tables"].contains(caption));
    EXPECT_EQ(reading()["tables"][caption].get<Rows>(), rows);
  }
}

TEST_F(HtmlPageTest, FactsNameTheBoardTheDatesTheEntriesAndTheRun) {
  // Compared as a list, so the order of the facts counts too. The reader script joins list items
  // with a bar, which is how the three logs come to be one string.
  const Rows expected = {{"Board", kHostileName},
                         {"Dates counted", "1999-12-01 to 2000-03-31"},
                         {"First date", "1999-12-30"},
                         {"Last date", "2000-03-02"},
                         {"Entries read", "17"},
                         {"Counted by hour", "11"},
                         {"Accepted (at a configured speed)", "9"},
                         {"Left out, outside the dates counted", "4"},
                         {"Left out as bad", "2"},
                         {"Logs read", "CALLERS.LOG|OLD.ZIP(A.LOG)|standard input"},
                         {"Run", "2026-12-26 04:30:12 +0100"},
                         {"Program", "calloscn 1.0.0"}};
  EXPECT_EQ(reading()["facts"].get<Rows>(), expected);
}

TEST_F(HtmlPageTest, HostileBoardNameShowsAsItsCharacters) {
  // The raw text is searched for the escaped form, while the reading shows what a parser turns it
  // back into. The title is matched up to the end of the name, leaving open what follows it.
  EXPECT_NE(page_->find("<h1>&lt;script&gt;alert(1)&lt;/script&gt;</h1>"), std::string::npos);
  EXPECT_NE(page_->find("<title>&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  const std::regex anyScript("<\\s*script", std::regex::icase);
  EXPECT_FALSE(std::regex_search(*page_, anyScript));
  EXPECT_EQ(reading()["scripts"], 0);
  // The bulletin's summary row shows it too, cell by cell and as text.
  ASSERT_GE(reading()["rows"].size(), 19u);
  // Five blanks and the 25 characters of the name make 30. Cutting by bytes is right here because
  // this stretch is plain ASCII.
  EXPECT_EQ(reading()["rows"][18]["text"].get<std::string>().substr(0, 30), "     <script>alert(1)</script>");
}

TEST_F(HtmlPageTest, PageNamesNoAddressOutsideItself) {
  // The bare double slash also catches addresses that take their scheme from the page.
  for (const char* scheme : {"http:", "https:", "ftp:", "//"}) {
    SCOPED_TRACE(scheme);
    for (const json& address : reading()["addresses"]) {
      EXPECT_EQ(address.get<std::string>().find(scheme), std::string::npos) << address;
    }
  }
  // The whole text is searched as well, since the reader script collects addresses from a fixed
  // list of attributes. This rules out even a namespace address on the charts, which inline SVG in
  // HTML does not need.
  EXPECT_EQ(page_->find("http://"), std::string::npos);
  EXPECT_EQ(page_->find("https://"), std::string::npos);
  EXPECT_EQ(page_->find("url("), std::string::npos);
  EXPECT_EQ(page_->find("@import"), std::string::npos);
  // The contents list links within the page only.
  ASSERT_EQ(reading()["addresses"].size(), 9u);
  for (const json& address : reading()["addresses"]) EXPECT_EQ(address.get<std::string>().substr(0, 1), "#");
}

TEST_F(HtmlPageTest, EveryBulletinRowIsEightyCells) {
  // The lead-in line's row, the top border, the peak row, bar rows 11 to 0,
  // the bottom border, two heading rows, the summary, the weekdays and two
  // speed rows.
  ASSERT_EQ(reading()["rows"].size(), 22u);
  for (const json& row : reading()["rows"]) {
    EXPECT_EQ(row["cells"].size(), 80u);
    // The cells are hidden from screen readers, which get the row's text line instead; that is why
    // the text has to be complete as well.
    EXPECT_EQ(row["hidden"], "true");
    // The row's text: 80 characters, as many code points as cells.
    const std::string text = row["text"];
    std::size_t characters = 0;
    // Counts the bytes that do not continue a UTF-8 character, those whose top two bits are not
    // 10. A frame corner takes three bytes, E2 94 8C, and adds one to the count.
    for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    EXPECT_EQ(characters, 80u) << text;
  }
  EXPECT_EQ(reading()["rows"][1]["text"],
            "    ┌───────────────── Bars indicate number of calls at hour ─────────────────┐ ");
}

TEST_F(HtmlPageTest, CellsShowTheColoursOfTheirCodes) {
  // The stylesheet's colour of each cell class.
  std::map<std::string, std::string> colourOfClass;
  const std::regex rule("\\.(c[0-9]+) \\{ color: (#[0-9A-F]{6}); \\}");
  for (auto it = std::sregex_iterator(page_->begin(), page_->end(), rule); it != std::sregex_iterator(); ++it) {
    colourOfClass[(*it)[1]] = (*it)[2];
  }
  // The settings choose nine colours, but the stylesheet must hold all sixteen rules, whichever
  // are in use.
  ASSERT_EQ(colourOfClass.size(), 16u);
  struct Cell {
    std::size_t row, column;
    std::string glyph, colour, what;
  };
  // Rows and columns count from 0. The block of hour h stands at column 6 + 3h: hour 0 at 6, hour
  // 1 at 9, hour 19 at 63. Row 2 is the peak row, filled for hour 19 with its 5 calls, and row 14
  // is the lowest bar row. Blanks appear as no-break spaces and keep the colour that was last set.
  const std::vector<Cell> cells = {
      {1, 4, "┌", "#5555FF", "frame, ESC[1;34m"},
      {1, 23, "B", "#FF55FF", "title, ESC[1;35m"},
      {2, 3, "5", "#FFFFFF", "peak label, ESC[1;37m"},
      {2, 4, "│", "#5555FF", "frame, ESC[1;34m"},
      {2, 63, "█", "#00AAAA", "block of hour 19, ESC[0;36m"},
      {2, 79, "\u00A0", "#5555FF", "the blank after the frame"},
      {14, 6, "█", "#00AAAA", "block of hour 0"},
      {14, 9, "\u00A0", "#00AAAA", "blank of hour 1, in the block colour"},
      {15, 4, "╘", "#5555FF", "bottom border"},
      {16, 5, "1", "#00AA00", "hour heading, ESC[0;32m"},
      {18, 5, "<", "#FF5555", "board name, ESC[1;31m"},
      {18, 31, "T", "#AAAAAA", "summary words, ESC[0;37m"},
      {19, 5, "■", "#FFFFFF", "weekday square"},
      {19, 7, "S", "#AA00AA", "day name, ESC[0;35m"},
      {20, 7, "3", "#AA5500", "speed label, ESC[0;33m"},
  };
  for (const Cell& cell : cells) {
    SCOPED_TRACE(cell.what);
    ASSERT_LT(cell.row, reading()["rows"].size());
    const json& shown = reading()["rows"][cell.row]["cells"][cell.column];
    EXPECT_EQ(shown[1], cell.glyph);
    // A class without a rule in the stylesheet looks up as an empty colour and fails the
    // comparison.
    EXPECT_EQ(colourOfClass[shown[0].get<std::string>()], cell.colour) << shown[0];
  }
}

TEST_F(HtmlPageTest, IdsAreUniqueAndEveryChartHasItsText) {
  const std::vector<std::string> ids = reading()["ids"];
  // A set drops repeats, so the sizes agree just when no id occurs twice.
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
  EXPECT_GE(ids.size(), 9u);
  ASSERT_EQ(reading()["charts"].size(), 7u);
  for (const json& chart : reading()["charts"]) {
    EXPECT_EQ(chart["role"], "img");
    EXPECT_FALSE(chart["label"].get<std::string>().empty());
    EXPECT_EQ(chart["title"], chart["label"]);
  }
}

TEST_F(HtmlPageTest, PageIsValidHtml) {
  const std::string output = (dir_->path() / "tidy.txt").string();
  const int tidy = run("tidy -errors -q " + pagePath_, output);
  // Tidy exits with 1 for warnings, which are accepted, and with 2 for errors. The lower bound is
  // needed because the -1 of a run that did not exit normally would pass the next check.
  EXPECT_GE(tidy, 0);
  EXPECT_LT(tidy, 2) << readFile(output);
  EXPECT_EQ(readFile(output).find("Error:"), std::string::npos) << readFile(output);

  const std::string strict = (dir_->path() / "strict.txt").string();
  // In strict mode html5lib raises an exception at a parse error, so Python exits with a status
  // other than 0 and its message ends up in the file printed on failure.
  EXPECT_EQ(run("/usr/bin/python3 -c 'import html5lib,sys; html5lib.HTMLParser(strict=True).parse(open(sys.argv[1],\"rb\"))' " +
                    pagePath_,
                strict),
            0)
      << readFile(strict);

  // Fifteen characters of doctype and the line end: nothing may come before it, not even a blank
  // line.
  EXPECT_EQ(page_->substr(0, 16), "<!DOCTYPE html>\n");
  for (const char* head : {"<html lang=\"en\">", "<meta charset=\"utf-8\">",
                           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">",
                           "@media (prefers-color-scheme: dark)"}) {
    EXPECT_NE(page_->find(head), std::string::npos) << head;
  }
}

// A board with nothing counted still makes a whole page: no month, no bar,
// the bulletin of an empty log.
TEST(HtmlPage, EmptyBoardHasEmptyTables) {
  ReportSettings settings = fixedSettings();
  settings.bbsName = "Quiet";
  const Tallies tallies;
  // Window, dates and logs are left unset, and each must come out as words rather than as an empty
  // cell.
  PageFacts facts;
  facts.run.version = "1.0.0";
  facts.colourBulletin = colourBulletinText(settings, computeBulletinFigures(settings, tallies), tallies);
  const std::string page = htmlPage(settings, tallies, facts);
  EXPECT_NE(page.find("<dt>First date</dt><dd>no entry was dated</dd>"), std::string::npos);
  EXPECT_NE(page.find("<dt>Dates counted</dt><dd>every date</dd>"), std::string::npos);
  EXPECT_NE(page.find("<dt>Logs read</dt><dd>none named</dd>"), std::string::npos);
  // The row for calls without a real day stays, with a 0, even when there is no month to list.
  EXPECT_NE(page.find("<tr><th scope=\"row\">No real day</th><td>0</td></tr>"), std::string::npos);
  EXPECT_NE(page.find("</html>\n"), std::string::npos);
}

}  // namespace
}  // namespace calloscn
