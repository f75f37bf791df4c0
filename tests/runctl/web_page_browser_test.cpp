// The web page of the example board as a browser shows it: loaded from
// file:// in headless Chromium, it asks for nothing, says no error, shows
// the figures of the statistics log, draws every bulletin row to one width,
// and its pictures on a phone and on a desktop show the bulletin's frame.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/headless_browser.h"
#include "support/png_picture.h"

namespace calloscn {
namespace {

using testing::HeadlessBrowser;
using testing::ProgramRun;
using testing::runProgram;
using testing::ScratchDir;

class WebPageBrowserTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    board_ = std::make_unique<ScratchDir>();
    std::filesystem::copy(CALLOSCN_SOURCE_DIR "/examples/board", board_->path(),
                          std::filesystem::copy_options::recursive);
    run_ = runProgram(board_->path(), {"-q", "--html", "board.html"});
  }
  static void TearDownTestSuite() {
    browser_.reset();
    board_.reset();
  }

  void SetUp() override {
    ASSERT_EQ(run_.status, 0) << run_.errors;
    ASSERT_TRUE(board_->exists("board.html"));
    if (HeadlessBrowser::executable().empty()) GTEST_SKIP() << "chromium is not installed (apt-get install chromium)";
    if (browser_ == nullptr) browser_ = std::make_unique<HeadlessBrowser>();
    browser_->attachPage();
    url_ = "file://" + (*board_ / "board.html");
    browser_->load(url_);
  }

  // The cells of one table's body, row by row, as text.
  nlohmann::json tableOf(const std::string& section) {
    return browser_->evaluate("[...document.querySelectorAll('#" + section +
                              " table tbody tr')].map(r => [...r.cells].map(c => c.textContent.trim()))");
  }

  static std::unique_ptr<ScratchDir> board_;
  static ProgramRun run_;
  static std::unique_ptr<HeadlessBrowser> browser_;
  std::string url_;
};

std::unique_ptr<ScratchDir> WebPageBrowserTest::board_;
ProgramRun WebPageBrowserTest::run_;
std::unique_ptr<HeadlessBrowser> WebPageBrowserTest::browser_;

TEST_F(WebPageBrowserTest, AsksForNothingAndSaysNoError) {
  const std::vector<testing::BrowserRequest> requests = browser_->requests();
  ASSERT_EQ(requests.size(), 1u) << "the page itself, nothing else";
  EXPECT_EQ(requests.front().url, url_);
  EXPECT_EQ(browser_->consoleErrors(), std::vector<std::string>{});
  EXPECT_EQ(browser_->evaluate("document.scripts.length"), 0);
}

// The example board's CALLOSCN.LOG, by slot, weekday and hour.
TEST_F(WebPageBrowserTest, TablesHoldTheFiguresOfTheStatisticsLog) {
  EXPECT_EQ(tableOf("slots"), nlohmann::json::parse(R"([
      ["1", "1200", "15"], ["2", "2400", "73"], ["3", "9600", "49"], ["4", "14400", "61"],
      ["5", "19200", "19"], ["6", "28800", "38"], ["7", "33600", "17"], ["8", "115200", "27"]])"));
  EXPECT_EQ(tableOf("weekdays"), nlohmann::json::parse(R"([
      ["Sunday", "44"], ["Monday", "36"], ["Tuesday", "42"], ["Wednesday", "47"],
      ["Thursday", "51"], ["Friday", "36"], ["Saturday", "43"]])"));
  const std::vector<int> hours = {10, 8, 9, 12, 10, 12, 8, 5, 9, 10, 5, 7, 12, 11, 16, 8, 11, 38, 30, 31, 39, 35, 45, 31};
  nlohmann::json expected = nlohmann::json::array();
  for (std::size_t h = 0; h < hours.size(); ++h) {
    expected.push_back({(h < 10 ? "0" : "") + std::to_string(h) + ":00", std::to_string(hours[h])});
  }
  EXPECT_EQ(tableOf("hours"), expected);
}

TEST_F(WebPageBrowserTest, EveryBulletinRowHasOneWidth) {
  const nlohmann::json widths = browser_->evaluate(
      "[...document.querySelectorAll('.screen .row')].map(r => r.getBoundingClientRect().width)");
  ASSERT_TRUE(widths.is_array());
  ASSERT_GE(widths.size(), 20u);
  const std::set<double> distinct(widths.begin(), widths.end());
  EXPECT_EQ(distinct.size(), 1u) << widths.dump();
  EXPECT_GT(*distinct.begin(), 100.0);
}

// The frame of the example board's colour bulletin is bright blue.
TEST_F(WebPageBrowserTest, PicturesOnAPhoneAndADesktopShowTheFrame) {
  constexpr std::uint32_t kFrameBlue = 0x5555FF;
  for (const auto& [width, height] : {std::pair{375u, 800u}, std::pair{1280u, 900u}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const testing::Picture picture = testing::decode(browser_->screenshot(width, height, ".screen"));
    ASSERT_EQ(picture.width, width);
    ASSERT_EQ(picture.height, height);
    const std::set<std::uint32_t> colours(picture.pixels.begin(), picture.pixels.end());
    EXPECT_GT(colours.size(), 8u) << "not blank";
    EXPECT_TRUE(colours.count(kFrameBlue)) << "the bulletin's frame";
    EXPECT_TRUE(colours.count(0x000000)) << "the bulletin's black screen";
  }
}

// A board named like a script shows its name as those characters.
TEST_F(WebPageBrowserTest, HostileBoardNameShowsAsText) {
  ScratchDir hostile;
  testing::Config config;
  config.bbsName = "<script>alert(1)</script>";
  hostile.write("CALLOSCN.CFG", config.text());
  hostile.write("CALLERS.LOG", testing::logLine("ANNA", "09", "12-30-95", " 1", "  2400"));
  const ProgramRun run = runProgram(hostile.path(), {"-q", "--html", "board.html"});
  ASSERT_EQ(run.status, 0) << run.errors;
  browser_->attachPage();
  browser_->load("file://" + (hostile / "board.html"));
  EXPECT_EQ(browser_->evaluate("document.scripts.length"), 0);
  EXPECT_EQ(browser_->evaluate("document.querySelector('h1').textContent"), "<script>alert(1)</script>");
  EXPECT_EQ(browser_->consoleErrors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace calloscn
