// The pictures of the bulletins, decoded again with libpng and looked at
// cell by cell: one cell is 8 x 16 pixels, text row r begins at y = 16 r and
// column c at x = 8 c. The colours are those of the PC's text mode, written
// out here as RGB: 0xAAAAAA the default light grey, 0x5555FF bright blue
// and so on.

#include "reports/bulletin_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "report_test_support.h"
#include "support/png_picture.h"
#include "support/run_errors.h"
#include "system/run_error.h"

namespace calloscn {
namespace {

using report_test::colourBulletinFor;
using report_test::exampleSettings;
using report_test::exampleTallies;
using report_test::plainBulletinFor;
using report_test::readFile;
using report_test::ScratchDirectory;
using report_test::setColours;
using report_test::writeFile;
using testing::expectRunError;

using testing::decode;
using testing::kBlack;
using testing::kLightGrey;
using testing::Picture;

// The column of the block cell of an hour: four label columns, the frame
// bar, a blank, then three columns for each hour.
unsigned hourColumn(unsigned hour) { return 6 + 3 * hour; }

// Text rows of the picture. Row 0 is the lead-in line, then the top
// border; the peak row is 80 columns wide, so bar row 11, which goes on in
// the same line of the file, stands on the row below it.
constexpr unsigned kTopBorderRow = 1;
constexpr unsigned kPeakRow = 2;
constexpr unsigned kBarRow11 = 3;
constexpr unsigned kBarRow0 = 14;
constexpr unsigned kBottomBorderRow = 15;
constexpr unsigned kSecondSpeedRow = 21;
// Lead-in line, top border, peak row, bar rows 11 to 0, bottom border, hour
// headings, half-day line, summary, weekday row and the two speed rows.
constexpr unsigned kRows = 22;

// The lead-in and closing codes a board can choose.
struct Codes {
  const char* leadIn;
  const char* closing;
};
const Codes kCodeChoices[] = {
    {"", ""},
    {"\x02\x03", ""},
    {"\x0c\x03", "\x10"},
    {"\x0c\x02\x03", "\x10"},
    {"\x10\x0c\x03", "\x10"},
};

ReportSettings settingsWith(const Codes& codes) {
  ReportSettings settings = exampleSettings();
  settings.codes.leadInCodes = codes.leadIn;
  settings.codes.closingCodes = codes.closing;
  return settings;
}

// Tests of the picture's size and of what is left out follow.

// 640 pixels wide, the 80 columns of 8 pixels, and 16 pixels for each of
// the 22 text rows, whatever codes open and close the bulletins.
TEST(BulletinPicture, BothBulletinsAre640WideAnd16PixelsPerTextRow) {
  for (const Codes& codes : kCodeChoices) {
    SCOPED_TRACE(::testing::PrintToString(std::string(codes.leadIn)));
    const ReportSettings settings = settingsWith(codes);
    for (const std::string& bulletin :
         {plainBulletinFor(settings, exampleTallies()), colourBulletinFor(settings, exampleTallies())}) {
      const Picture picture = decode(bulletinPicture(bulletin, settings.codes));
      EXPECT_EQ(picture.width, 640u);
      EXPECT_EQ(picture.height, 16 * kRows);
    }
  }
}

// The first row, the lead-in line, stays black, and nothing follows the
// last speed row's count (its "0" in column 71, then three blanks), where
// the closing codes stand in the file.
TEST(BulletinPicture, LeadInAndClosingCodesAreNotDrawn) {
  for (const Codes& codes : kCodeChoices) {
    SCOPED_TRACE(::testing::PrintToString(std::string(codes.leadIn)));
    const ReportSettings settings = settingsWith(codes);
    for (const std::string& bulletin :
         {plainBulletinFor(settings, exampleTallies()), colourBulletinFor(settings, exampleTallies())}) {
      const Picture picture = decode(bulletinPicture(bulletin, settings.codes));
      for (unsigned column = 0; column < 80; ++column) {
        EXPECT_TRUE(picture.filledWith(0, column, kBlack)) << "lead-in line, column " << column;
      }
      EXPECT_FALSE(picture.litColours(kSecondSpeedRow, 71).empty()) << "the speed row's last count";
      for (unsigned column = 72; column < 80; ++column) {
        EXPECT_TRUE(picture.filledWith(kSecondSpeedRow, column, kBlack)) << "column " << column;
      }
    }
  }
}

// Drawn as text, the codes would show as glyphs (STX a face, ETX a heart,
// FF the female sign, DLE a triangle): that is why they are taken out.
TEST(BulletinPicture, CodesThatAreNotTakenOutAreDrawnAsGlyphs) {
  const ReportSettings settings = settingsWith({"\x0c\x02\x03", "\x10"});
  const Picture picture = decode(bulletinPicture(plainBulletinFor(settings, exampleTallies()), CodeStrings{}));
  for (unsigned column = 0; column < 3; ++column) {
    EXPECT_EQ(picture.litColours(0, column), std::set<std::uint32_t>{kLightGrey}) << "column " << column;
  }
  EXPECT_EQ(picture.litColours(kSecondSpeedRow, 75), std::set<std::uint32_t>{kLightGrey});
}

// Tests of the colours follow.

// The plain bulletin has no colour strings: every pixel is the terminal's
// light grey or black, and there is some of each.
TEST(BulletinPicture, PlainPictureIsOnlyGreyOnBlack) {
  const ReportSettings settings = settingsWith({"\x02\x03", "\x10"});
  const Picture picture = decode(bulletinPicture(plainBulletinFor(settings, exampleTallies()), settings.codes));
  std::size_t grey = 0;
  std::size_t black = 0;
  std::set<std::uint32_t> others;
  for (std::uint32_t pixel : picture.pixels) {
    if (pixel == kLightGrey) {
      ++grey;
    } else if (pixel == kBlack) {
      ++black;
    } else {
      others.insert(pixel);
    }
  }
  EXPECT_GT(grey, 0u);
  EXPECT_GT(black, 0u);
  EXPECT_TRUE(others.empty()) << others.size() << " other colours";
}

// The frame's cells in the worked example's graph: the corners and rules
// of both borders and the two bars, as (row, column).
std::vector<std::pair<unsigned, unsigned>> frameCells() {
  std::vector<std::pair<unsigned, unsigned>> cells;
  for (unsigned row = kPeakRow; row <= kBarRow0; ++row) {
    cells.push_back({row, 4});
    cells.push_back({row, 78});
  }
  for (unsigned column = 4; column <= 21; ++column) cells.push_back({kTopBorderRow, column});
  for (unsigned column = 61; column <= 78; ++column) cells.push_back({kTopBorderRow, column});
  for (unsigned column = 4; column <= 31; ++column) cells.push_back({kBottomBorderRow, column});
  for (unsigned column = 51; column <= 78; ++column) cells.push_back({kBottomBorderRow, column});
  return cells;
}

// The block cells of the worked example (hours with calls 3, 1, 0, 0, 0, 0,
// 1, 2, 4, ... 15 at hour 19): the peak row holds hour 19 alone, bar row 11
// the three hours of 12 calls and more, bar row 0 every hour with a call.
std::vector<std::pair<unsigned, unsigned>> blockCells() {
  std::vector<std::pair<unsigned, unsigned>> cells = {
      {kPeakRow, hourColumn(19)},  {kBarRow11, hourColumn(18)}, {kBarRow11, hourColumn(19)},
      {kBarRow11, hourColumn(20)}, {kBarRow0, hourColumn(0)},   {kBarRow0, hourColumn(1)}};
  for (unsigned hour = 6; hour < 24; ++hour) cells.push_back({kBarRow0, hourColumn(hour)});
  return cells;
}

// Graph cells without a block: hours 2 to 5 had no call, hour 18 is below
// the peak, hour 21's 11 calls are below bar row 11.
std::vector<std::pair<unsigned, unsigned>> emptyGraphCells() {
  return {{kBarRow0, hourColumn(2)},  {kBarRow0, hourColumn(3)},  {kBarRow0, hourColumn(4)},
          {kBarRow0, hourColumn(5)},  {kPeakRow, hourColumn(18)}, {kBarRow11, hourColumn(21)}};
}

// In the colour picture each frame cell is drawn in the frame colour alone
// and each block fills its cell with the block colour, for the colour
// choices of the configuration (a bold choice is the bright colour).
TEST(BulletinPicture, ColourPictureDrawsFrameAndBarsInTheirColours) {
  struct Case {
    int frameChoice;
    int blockChoice;
    std::uint32_t frame;
    std::uint32_t block;
  };
  const Case cases[] = {
      {4, 12, 0x5555FF, 0x55FFFF},   // bright blue frame, bright cyan bars
      {2, 3, 0xFFFFFF, 0x0000AA},    // the worked example: white frame, blue bars
      {9, 14, 0xAA5500, 0xFF55FF},   // brown frame, bright magenta bars
      {11, 6, 0x00AAAA, 0xFF5555},   // cyan frame, bright red bars
      {13, 8, 0xAA00AA, 0x55FF55},   // magenta frame, bright green bars
      {5, 10, 0xAA0000, 0xFFFF55},   // red frame, yellow bars
      {7, 1, 0x00AA00, kLightGrey},  // green frame, grey bars
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("frame " + std::to_string(c.frameChoice) + ", block " + std::to_string(c.blockChoice));
    ReportSettings settings = settingsWith({"\x0c\x02\x03", "\x10"});
    setColours(settings, {1, c.frameChoice, c.blockChoice, 4, 5, 6, 7, 8, 9});
    const Picture picture = decode(bulletinPicture(colourBulletinFor(settings, exampleTallies()), settings.codes));
    ASSERT_EQ(picture.height, 16 * kRows);
    for (auto [row, column] : frameCells()) {
      EXPECT_EQ(picture.litColours(row, column), std::set<std::uint32_t>{c.frame})
          << "frame cell at row " << row << ", column " << column;
    }
    for (auto [row, column] : blockCells()) {
      EXPECT_TRUE(picture.filledWith(row, column, c.block)) << "block at row " << row << ", column " << column;
    }
    for (auto [row, column] : emptyGraphCells()) {
      EXPECT_TRUE(picture.filledWith(row, column, kBlack)) << "row " << row << ", column " << column;
    }
  }
}

// Tests of the error path follow.

// With no bytes to draw there is no picture: error 5, "Illegal function call".
TEST(BulletinPicture, NothingToDrawIsIllegalFunctionCall) {
  CodeStrings codes;
  expectRunError([&] { bulletinPicture("", codes); }, kIllegalFunctionCall, picture_site::render);
  codes.leadInCodes = "\x02\x03";
  expectRunError([&] { bulletinPicture("\x02\x03", codes); }, kIllegalFunctionCall, picture_site::render);
}

// Tests of the pictures' names and files follow.

TEST(BulletinPicturePath, NamedAfterTheBulletinFile) {
  struct Case {
    const char* dir;
    const char* bulletinPath;
    const char* expected;
  };
  const Case cases[] = {
      {"pics", "BULLS\\STATPLN.BBS", "pics/STATPLN.png"},
      {"pics/", "BULLS/STATCLR.BBS", "pics/STATCLR.png"},
      {"/var/www/board", "STATPLN.BBS", "/var/www/board/STATPLN.png"},
      {"", "STATPLN.BBS", "STATPLN.png"},
      {"pics", "C:\\BBS\\BULLS\\STAT.ANS", "pics/STAT.png"},
      {"pics", "C:STAT.ANS", "pics/STAT.png"},
      {"pics", "statpln.bbs", "pics/statpln.png"},    // the name's letters as written
      {"pics", "STATPLN", "pics/STATPLN.png"},        // no extension: the whole name
      {"pics", "BULLS.OLD\\STATPLN", "pics/STATPLN.png"},  // a directory's dot is not the file's
      {"pics", "BULLS\\STAT.CLR.ANS", "pics/STAT.CLR.png"},  // only the last extension goes
      {"pics", "STAT.", "pics/STAT.png"},
      {"pics", ".BBS", "pics/.BBS.png"},              // a leading dot begins no extension
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bulletinPicturePath(c.dir, c.bulletinPath), c.expected) << c.bulletinPath;
  }
}

// A path that ends without a file name gives no picture name: error 64,
// "Bad file name".
TEST(BulletinPicturePath, PathWithoutANameIsBadFileName) {
  for (const char* path : {"", "BULLS\\", "BULLS/", "C:"}) {
    SCOPED_TRACE(path);
    expectRunError([&] { bulletinPicturePath("pics", path); }, kBadFileName, Site::writerOpen);
  }
}

// Both pictures land in the directory under the bulletins' names; an older
// picture is replaced whole, and no temporary file is left behind.
TEST(BulletinPictureFiles, BothPicturesAreWrittenInTheDirectory) {
  ScratchDirectory scratch("pictures");
  ReportSettings settings = settingsWith({"\x02\x03", "\x10"});
  setColours(settings, {1, 4, 12, 4, 5, 6, 7, 8, 9});
  settings.plainBulletinPath = "BULLS\\STATPLN.BBS";
  settings.colourBulletinPath = "BULLS\\STATCLR.BBS";
  writeFile(scratch.path() / "STATPLN.png", std::string(100000, 'x'));
  const Tallies tallies = exampleTallies();
  writeBulletinPictures(scratch.path().string(), settings, computeBulletinFigures(settings, tallies), tallies);

  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"STATCLR.png", "STATPLN.png"}));

  const Picture plain = decode(readFile(scratch.path() / "STATPLN.png"));
  EXPECT_EQ(plain.width, 640u);
  EXPECT_EQ(plain.height, 16 * kRows);
  EXPECT_EQ(plain.litColours(kPeakRow, 4), std::set<std::uint32_t>{kLightGrey});
  const Picture colour = decode(readFile(scratch.path() / "STATCLR.png"));
  EXPECT_EQ(colour.width, 640u);
  EXPECT_EQ(colour.height, 16 * kRows);
  EXPECT_EQ(colour.litColours(kPeakRow, 4), std::set<std::uint32_t>{0x5555FF});
  EXPECT_TRUE(colour.filledWith(kPeakRow, hourColumn(19), 0x55FFFF));
}

// Bulletins whose files have one name, in one directory or in two, get one
// picture: the colour one, written second, as the shared file ends up
// holding the colour bulletin.
TEST(BulletinPictureFiles, OneNameForBothBulletinsKeepsTheColourPicture) {
  const std::pair<const char*, const char*> pathPairs[] = {
      {"BULLS\\STATS.BBS", "BULLS\\STATS.BBS"},
      {"PLAIN\\STATS.ASC", "COLOUR\\STATS.ANS"},
  };
  for (auto [plainPath, colourPath] : pathPairs) {
    SCOPED_TRACE(colourPath);
    ScratchDirectory scratch("one_name");
    ReportSettings settings = exampleSettings();
    setColours(settings, {1, 4, 12, 4, 5, 6, 7, 8, 9});
    settings.plainBulletinPath = plainPath;
    settings.colourBulletinPath = colourPath;
    const Tallies tallies = exampleTallies();
    writeBulletinPictures(scratch.path().string(), settings, computeBulletinFigures(settings, tallies), tallies);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
      names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"STATS.png"});
    const Picture picture = decode(readFile(scratch.path() / "STATS.png"));
    EXPECT_EQ(picture.litColours(kPeakRow, 4), std::set<std::uint32_t>{0x5555FF});
  }
}

// A picture directory that does not exist is error 76, "Path not found",
// and creates nothing.
TEST(BulletinPictureFiles, MissingDirectoryIsPathNotFound) {
  ScratchDirectory scratch("missing_picture_directory");
  const ReportSettings settings = settingsWith({"\x02\x03", "\x10"});
  const std::string bulletin = plainBulletinFor(settings, exampleTallies());
  expectRunError(
      [&] { writeBulletinPicture((scratch.path() / "NOSUCH").string(), "STATPLN.BBS", bulletin, settings.codes); },
      kPathNotFound, Site::writerOpen);
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

}  // namespace
}  // namespace calloscn
