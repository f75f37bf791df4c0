#include "reports/bulletin_palette.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace calloscn {
namespace {

// Each role takes the colour string of its own configured choice: a shift
// by one would paint the frame in the title colour, and so on round.
TEST(BulletinPalette, ColourPaletteTakesEachRoleFromItsChoice) {
  CodeStrings codes;
  codes.colourStrings = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  codes.colourReset = "reset";
  codes.leadInCodes = "lead";
  codes.closingCodes = "close";
  const BulletinPalette palette = colourPalette(codes);
  const std::vector<std::pair<ColourRole, std::string>> roles = {
      {ColourRole::title, "one"},    {ColourRole::frame, "two"},   {ColourRole::block, "three"},
      {ColourRole::heading, "four"}, {ColourRole::name, "five"},   {ColourRole::summary, "six"},
      {ColourRole::dayName, "seven"}, {ColourRole::speed, "eight"}, {ColourRole::figure, "nine"},
  };
  for (const auto& [role, expected] : roles) {
    EXPECT_EQ(palette.colour(role), expected) << static_cast<int>(role);
  }
  EXPECT_EQ(palette.reset, "reset");
  EXPECT_EQ(palette.block, '\xDB');
}

TEST(BulletinPalette, PlainPaletteHasNoColourAndShadedBlocks) {
  const BulletinPalette palette = plainPalette();
  for (int role = 1; role <= 9; ++role) {
    EXPECT_EQ(palette.colour(static_cast<ColourRole>(role)), "") << role;
  }
  EXPECT_EQ(palette.reset, "");
  EXPECT_EQ(palette.block, '\xB2');
}

}  // namespace
}  // namespace calloscn
