#pragma once
// Text operations on code-page-437 byte strings. Positions count from 1; a
// text holds at most kMaxTextLength bytes. Errors are RunError 5.

#include <cstdint>
#include <string>
#include <string_view>

namespace calloscn {

inline constexpr int kMaxTextLength = 32767;

std::string leftPart(std::string_view s, int n);
std::string rightPart(std::string_view s, int n);
std::string middlePart(std::string_view s, int start, int count);
std::string repeatChar(int n, int code);
std::string blanks(int n);
std::string charOf(int code);
// a followed by b; RunError 5 when the result would exceed the text limit.
std::string joinText(std::string_view a, std::string_view b);

}  // namespace calloscn
