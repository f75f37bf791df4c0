/*
 * Checks the offsets and lengths of entry_layout against one sample entry, whose differing field
 * values expose a swapped piece.
 */
#include "analysis/entry_layout.h"

#include <gtest/gtest.h>

#include <string_view>

namespace calloscn {
namespace {

using namespace entry_layout;

// The pieces cut from an entry as the host writes it.
TEST(EntryLayoutTest, PiecesOfAHostEntry) {
  constexpr std::string_view entry = "called at 14:32:07 on 12-25-95 using Node  3 @  14400 baud";
  struct Case {
    const char* what;
    Piece piece;
    // Padding blanks belong to the piece: node is two characters wide, speed six.
    std::string_view expected;
  } const cases[] = {
      {"hour", kHour, "14"}, {"month", kMonth, "12"}, {"day", kDay, "25"},
      {"year", kYear, "95"}, {"node", kNode, " 3"},   {"speed", kSpeed, " 14400"},
  };
  for (const Case& c : cases) EXPECT_EQ(entry.substr(c.piece.offset, c.piece.length), c.expected) << c.what;
  // The fields end right after the speed, at offset 53, leaving " baud" outside.
  EXPECT_EQ(entry.substr(0, kFieldsEnd), "called at 14:32:07 on 12-25-95 using Node  3 @  14400");
}

}  // namespace
}  // namespace calloscn
