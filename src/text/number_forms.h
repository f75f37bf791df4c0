#pragma once
// The exact text forms of numbers and the number-reading rule. The bytes of
// every report and of the progress screen follow from these functions.

#include <cstdint>
#include <string>
#include <string_view>

#include "system/run_error.h"

namespace calloscn {

// The sites of the number rules' run errors.
namespace number_site {
inline constexpr Site roundToInteger{0x0001'0040};
inline constexpr Site readNumber{0x0001'0048};
inline constexpr Site toSingle{0x0001'0050};
}  // namespace number_site

// Print form of a whole number: a blank (or "-"), the digits, one blank.
// Counters are wider than 16 bits; the form is the same for every width.
std::string printForm(long long value);
inline std::string printForm(int value) { return printForm(static_cast<long long>(value)); }
// Print form of a single: the stored value rounded to 7 significant digits,
// halves away from zero, in fixed or exponent layout, then one blank.
std::string printForm(float value);

// The print form without its trailing blank.
std::string textForm(long long value);
inline std::string textForm(int value) { return textForm(static_cast<long long>(value)); }
std::string textForm(float value);

// Nearest whole number, ties to even; RunError 6 outside -32768 ... 32767.
std::int16_t roundToInteger(double x);

// The number-reading rule: blanks inside digits, &H/&O, type marks (error
// 13), D exponents, 18 significant digits, error 6 beyond the double range.
double readNumber(std::string_view text);

// The same rule without readNumber's shortcut for texts of plain digits and
// blanks. The two give identical results; the tests hold them to that.
double readNumberFullRule(std::string_view text);

// A double stored as a single: nearest single; RunError 6 beyond its range.
float toSingle(double x);

}  // namespace calloscn
