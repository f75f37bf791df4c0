#pragma once
// The fixed texts and code-page-437 characters that the plain and the colour
// bulletin share. Both bulletins must show the same screen, so they take
// every literal from here.

#include <array>
#include <string_view>

namespace calloscn::bulletin_texts {

inline constexpr std::string_view kLineEnd = "\r\n";

// Code-page-437 box and block characters.
inline constexpr char kShadedBlock = '\xB2';   // 178: a bar cell of the plain bulletin
inline constexpr char kSolidBlock = '\xDB';    // 219: a bar cell of the colour bulletin
inline constexpr char kVertical = '\xB3';      // 179: left and right frame
inline constexpr char kHorizontal = '\xC4';    // 196: top border
inline constexpr char kDoubleHorizontal = '\xCD';  // 205: bottom border
inline constexpr char kTopLeft = '\xDA';       // 218
inline constexpr char kTopRight = '\xBF';      // 191
inline constexpr char kBottomLeft = '\xD4';    // 212
inline constexpr char kBottomRight = '\xBE';   // 190
inline constexpr char kSquare = '\xFE';        // 254: ends of the weekday row

inline constexpr int kTopRuleLength = 17;      // 196s on each side of the title
inline constexpr int kBottomRuleLength = 27;   // 205s on each side of the version
inline constexpr std::string_view kTitle = " Bars indicate number of calls at hour ";
inline constexpr std::string_view kVersion = " Calloscan Ver 2.5 ";

// Under a four-character label column: the last digit of the first 12 and
// the digits 1 to 9 stand in their hour's block column; 10, 11 and the
// second 12 begin in it.
inline constexpr std::string_view kHourHeadings =
    "     12  1  2  3  4  5  6  7  8  9  10 11 12 1  2  3  4  5  6  7  8  9  10 11";
inline constexpr std::string_view kHalfDays =
    "     AM ------------------------------ AM PM ----------------------------- PM";

inline constexpr std::string_view kIndent = "     ";
inline constexpr std::string_view kTimeUsage = " Time useage from:";
inline constexpr std::string_view kCallsReflected = " Calls reflected in this log";
inline constexpr std::array<std::string_view, 7> kDayNames = {" Sun:", "Mon:", "Tue:", "Wed:",
                                                              "Thu:",  "Fri:", "Sat:"};
inline constexpr std::string_view kBaud = " Baud:";

}  // namespace calloscn::bulletin_texts
