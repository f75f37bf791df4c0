// The headless browser that the web page's tests load it in, tried on small
// pages written here: what they ask for, what they say on the console, what
// a script reads in them and what they show.

#include "support/headless_browser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/png_picture.h"
#include "support/temp_files.h"

namespace calloscn {
namespace {

using testing::BrowserRequest;
using testing::decode;
using testing::HeadlessBrowser;
using testing::Picture;
using testing::TempDir;
using testing::writeFile;

constexpr std::uint32_t kRed = 0xFF0000;

// One browser for the whole test program, started by the first test that
// runs, each test on a fresh page.
class HeadlessBrowserTest : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { browser_.reset(); }

  void SetUp() override {
    if (HeadlessBrowser::executable().empty()) GTEST_SKIP() << "chromium is not installed (apt-get install chromium)";
    if (browser_ == nullptr) browser_ = std::make_unique<HeadlessBrowser>();
    browser_->attachPage();
  }

  // Writes the page and loads it: its file:// URL.
  std::string loadPage(const std::string& html) {
    const std::string path = dir_ / "page.html";
    writeFile(path, html);
    browser_->load("file://" + path);
    return "file://" + path;
  }

  static std::unique_ptr<HeadlessBrowser> browser_;
  TempDir dir_;
};

std::unique_ptr<HeadlessBrowser> HeadlessBrowserTest::browser_;

std::vector<std::string> urlsOf(const std::vector<BrowserRequest>& requests) {
  std::vector<std::string> urls;
  for (const BrowserRequest& request : requests) urls.push_back(request.url);
  return urls;
}

// Whether one of the messages has text in it.
bool anyHolds(const std::vector<std::string>& messages, const std::string& text) {
  for (const std::string& message : messages) {
    if (message.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST_F(HeadlessBrowserTest, SeesTheRequestsTheConsoleErrorsTheTitleAndThePicture) {
  const std::string url = loadPage(
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Red square</title>"
      "<meta name=\"viewport\" content=\"width=device-width\">"
      "<style>body{margin:0;background:#fff}#square{width:100px;height:100px;background:#f00}</style>"
      "</head><body><div id=\"square\"></div>"
      "<script>console.error('the square is red');</script>"
      "<img src=\"http://192.0.2.1/x.png\" alt=\"\"></body></html>");

  const std::vector<BrowserRequest>& requests = browser_->requests();
  ASSERT_EQ(requests.size(), 2u) << ::testing::PrintToString(urlsOf(requests));
  EXPECT_EQ(requests[0].url, url);
  EXPECT_EQ(requests[0].type, "Document");
  EXPECT_EQ(requests[1].url, "http://192.0.2.1/x.png");
  EXPECT_EQ(requests[1].type, "Image");

  EXPECT_TRUE(anyHolds(browser_->consoleErrors(), "the square is red"))
      << ::testing::PrintToString(browser_->consoleErrors());
  EXPECT_EQ(browser_->evaluate("document.title"), "Red square");
  EXPECT_EQ(browser_->evaluate("document.getElementById('square').offsetWidth"), 100);

  const Picture picture = decode(browser_->screenshot(375, 800));
  ASSERT_EQ(picture.width, 375u);
  ASSERT_EQ(picture.height, 800u);
  // The square from the top left corner to (99, 99), white beyond it.
  struct Point {
    unsigned x, y;
    std::uint32_t colour;
  };
  for (const Point& point : {Point{0, 0, kRed}, Point{50, 50, kRed}, Point{99, 99, kRed}, Point{100, 50, 0xFFFFFF},
                             Point{50, 100, 0xFFFFFF}, Point{374, 799, 0xFFFFFF}}) {
    EXPECT_EQ(picture.at(point.x, point.y), point.colour) << "at " << point.x << ", " << point.y;
  }
}

TEST_F(HeadlessBrowserTest, AQuietPageAsksForNothingButItselfAndSaysNothing) {
  const std::string url = loadPage(
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Quiet</title></head>"
      "<body><p>Nothing to see.</p><script>console.log('not an error');</script></body></html>");

  EXPECT_EQ(urlsOf(browser_->requests()), std::vector<std::string>{url});
  EXPECT_EQ(browser_->consoleErrors(), std::vector<std::string>{});
  EXPECT_EQ(browser_->evaluate("document.title"), "Quiet");
}

TEST_F(HeadlessBrowserTest, TakesFailedAssertionsUncaughtExceptionsAndMissingFilesForErrors) {
  loadPage(
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Faults</title></head><body>"
      "<script>console.assert(1 === 2, 'one is not two');</script>"
      "<script>throw new Error('thrown at load');</script>"
      "<img src=\"missing.png\" alt=\"\"></body></html>");

  const std::vector<std::string>& errors = browser_->consoleErrors();
  ASSERT_EQ(errors.size(), 3u) << ::testing::PrintToString(errors);
  for (const char* text : {"one is not two", "thrown at load", "/missing.png"}) {
    EXPECT_TRUE(anyHolds(errors, text)) << text << " in " << ::testing::PrintToString(errors);
  }
}

}  // namespace
}  // namespace calloscn
