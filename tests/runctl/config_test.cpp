/*
 * Checks the two stages that turn a configuration file into what the program uses: loadSettings
 * reads the file into Settings, and deriveCodeStrings turns Settings into control and colour
 * strings. The loading tests put bytes into a scratch directory and make it current, because
 * loadSettings takes no path. The code string tests fill Settings by hand and touch no file.
 */
#include "runctl/config.h"

#include <gtest/gtest.h>

#include "support/board.h"
#include "system/run_error.h"
#include "runctl/stop_run.h"

namespace calloscn {
namespace {

using testing::Config;
using testing::InDirectory;
using testing::ScratchDir;

// The directory is declared before the change into it, so on return the change is undone first and
// the directory goes last.
Settings loadFrom(const std::string& bytes, const char* fileName = "CALLOSCN.CFG") {
  ScratchDir dir;
  dir.write(fileName, bytes);
  InDirectory in(dir.path());
  return loadSettings();
}

// Gives 0 when loading succeeds, so a 0 in a table means no error. An exception other than
// RunError passes through and fails the test.
int errorLoading(const std::string& bytes) {
  try {
    loadFrom(bytes);
  } catch (const RunError& e) {
    return e.number;
  }
  return 0;
}

TEST(ConfigTest, ItemsFillSettingsInFileOrder) {
  Config c;
  // The blanks at both ends are dropped in loading, while the quotes inside the name stay.
  c.bbsName = "  The \"Old\" Board  ";
  c.callerLogPath = "C:\\SPITFIRE\\CALLERS.LOG";
  c.nodeCount = "-2";
  c.baudRates = {"2400", "115200", "1200.5", "0", "-300", "9600", "14400", "28800"};
  c.colourChoices = {"1", "14", "15", "0", "-1", "7", "8", "9", "10"};
  const Settings s = loadFrom(c.text());
  EXPECT_EQ(s.bbsName, "The \"Old\" Board");
  EXPECT_EQ(s.callerLogPath, "C:\\SPITFIRE\\CALLERS.LOG");
  EXPECT_EQ(s.nodeCount, -2);
  EXPECT_EQ(s.plainBulletinPath, "PLAIN.BBS");
  EXPECT_EQ(s.colourBulletinPath, "COLOUR.BBS");
  EXPECT_EQ(s.leadInChoice, 5);
  EXPECT_EQ(s.closingChoice, 0);
  EXPECT_EQ(s.baudRates, (std::array<float, 8>{2400, 115200, 1200.5f, 0, -300, 9600, 14400, 28800}));
  EXPECT_EQ(s.colourChoices, (std::array<std::int16_t, 9>{1, 14, 15, 0, -1, 7, 8, 9, 10}));
}

TEST(ConfigTest, FileLayouts) {
  // Several items on a line, quoted names with commas, a 25th item, and a
  // file written with LF line ends read alike.
  const std::string crlf = Config{}.text();
  std::string lf = crlf;
  // Each pass removes one carriage return, so the search can restart from the front and still
  // comes to an end.
  for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.replace(at, 2, "\n");
  // Commas part the 7 items of the first line, blanks the 8 speeds and commas the 9 colours, which
  // makes 24; the last line is surplus and must be ignored.
  const std::string packed =
      "\"Harbour Light\",CALLERS.LOG,4,PLAIN.BBS,COLOUR.BBS,5,0\r\n300 2400 9600 14400 0 28800 0 0\r\n"
      "1,2,3,4,5,6,7,8,9\r\nEXTRA ITEM, AND MORE\r\n";
  for (const std::string& file : {crlf, lf, packed, crlf + "25th item\r\n"}) {
    const Settings s = loadFrom(file);
    EXPECT_EQ(s.bbsName, "Harbour Light");
    EXPECT_EQ(s.callerLogPath, "CALLERS.LOG");
    EXPECT_EQ(s.nodeCount, 4);
    EXPECT_EQ(s.colourBulletinPath, "COLOUR.BBS");
    EXPECT_EQ(s.baudRates[5], 28800.0f);
    EXPECT_EQ(s.colourChoices[8], 9);
  }
}

TEST(ConfigTest, FileNameInAnyLetterCase) {
  EXPECT_EQ(loadFrom(Config{}.text(), "calloscn.cfg").nodeCount, 4);
}

TEST(ConfigTest, LoadingErrors) {
  Config bigNode;
  bigNode.nodeCount = "40000";
  Config markedNode;
  // Both numbers exceed 32767, but the % changes the error: plain 40000 overflows with 6, whereas
  // 70000% is a type mismatch, 13.
  markedNode.nodeCount = "70000%";
  Config hugeRate;
  hugeRate.baudRates[0] = "1E39";
  Config textForNumber;
  textForNumber.nodeCount = "four";
  std::string items23 = Config{}.text();
  // The last item is the 9 of the colours; cutting from there leaves 23 items, one short, with the
  // line end before it intact.
  items23.resize(items23.rfind("9\r\n"));
  struct {
    std::string file;
    int error;
    const char* what;
  } const cases[] = {
      {items23, 62, "23 items"},
      {"", 62, "an empty file"},
      {bigNode.text(), 6, "a node count beyond 16 bits"},
      {markedNode.text(), 13, "a type mark that does not fit"},
      {hugeRate.text(), 6, "a speed beyond the single range"},
      {textForNumber.text(), 0, "a word where a number belongs reads as 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorLoading(c.file), c.error) << c.what;
}

TEST(ConfigTest, MissingFileIsError53) {
  ScratchDir dir;
  InDirectory in(dir.path());
  try {
    loadSettings();
    // Reached only if loadSettings returns without throwing.
    FAIL();
  } catch (const RunError& e) {
    EXPECT_EQ(e.number, 53);
  }
}

// The casts keep the value only within 16 bits, so the tables stay between -32768 and 32767.
Settings withChoices(int leadIn, int closing) {
  Settings s;
  s.leadInChoice = static_cast<std::int16_t>(leadIn);
  s.closingChoice = static_cast<std::int16_t>(closing);
  return s;
}

TEST(CodeStringsTest, LeadInAndClosingCodes) {
  // The two choices are independent. Lead-in 5, 0 and negative values give no codes, as do closing
  // 0 and negative values; none of these stops the run.
  struct {
    int leadIn, closing;
    std::string leadInCodes, closingCodes;
  } const cases[] = {
      {1, 0, std::string("\x02\x03", 2), ""},       {2, 1, std::string("\x0c\x03", 2), "\x10"},
      {3, 0, std::string("\x0c\x02\x03", 3), ""},   {4, 0, std::string("\x10\x0c\x03", 3), ""},
      {5, -1, "", ""},                              {0, 0, "", ""},
      {-32768, -32768, "", ""},
  };
  for (const auto& c : cases) {
    const CodeStrings codes = deriveCodeStrings(withChoices(c.leadIn, c.closing));
    EXPECT_EQ(codes.leadInCodes, c.leadInCodes) << c.leadIn;
    EXPECT_EQ(codes.closingCodes, c.closingCodes) << c.closing;
    EXPECT_EQ(codes.colourReset, "\x1b[0;37m");
  }
}

TEST(CodeStringsTest, ChoicesOutOfRangeStop) {
  // The highest accepted choices are 5 for the lead-in and 1 for the closing. The pair 5, 32767
  // shows that a good lead-in does not excuse a bad closing.
  for (auto [leadIn, closing] : {std::pair{6, 0}, {7, 0}, {32767, 0}, {1, 2}, {5, 32767}, {6, 2}}) {
    EXPECT_THROW(deriveCodeStrings(withChoices(leadIn, closing)), StopRun) << leadIn << " " << closing;
  }
}

TEST(CodeStringsTest, ColourStrings) {
  Settings s;
  // Unlike the lead-in and closing choices, a colour out of range does not stop the run: 15, 0 and
  // -1 each give an empty string in their own position. The repeated 14 gives the same string
  // twice.
  s.colourChoices = {1, 14, 15, 0, -1, 3, 8, 11, 14};
  const CodeStrings codes = deriveCodeStrings(s);
  const std::array<std::string, 9> expected = {"\x1b[0;37m", "\x1b[1;35m", "", "", "", "\x1b[0;34m", "\x1b[1;32m",
                                               "\x1b[0;36m", "\x1b[1;35m"};
  EXPECT_EQ(codes.colourStrings, expected);
  EXPECT_EQ(codes.colourReset, "\x1b[0;37m");
}

}  // namespace
}  // namespace calloscn
