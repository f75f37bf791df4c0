/*
 * Cuts, fills and joins byte strings, each operation checking its arguments before it builds a new
 * string; a count beyond the end of the text is cut to what is there, while a negative one is an
 * error.
 */
#include "textio/text_ops.h"

#include <algorithm>

#include "textio/run_error.h"

namespace calloscn {

std::string leftPart(std::string_view s, int n) {
  if (n < 0) throw RunError(kIllegalFunctionCall, Site::leftPart);
  return std::string(s.substr(0, static_cast<std::size_t>(n)));
}

std::string rightPart(std::string_view s, int n) {
  if (n < 0) throw RunError(kIllegalFunctionCall, Site::rightPart);
  // Without this limit the subtraction below would wrap: for ABC and n = 5, keep is 3 and the
  // whole text returns.
  std::size_t keep = std::min(s.size(), static_cast<std::size_t>(n));
  return std::string(s.substr(s.size() - keep));
}

std::string middlePart(std::string_view s, int start, int count) {
  if (start < 1 || count < 0) throw RunError(kIllegalFunctionCall, Site::middlePart);
  std::size_t from = static_cast<std::size_t>(start) - 1;
  // substr throws std::out_of_range for a start beyond the size, so a start past the end gives an
  // empty text here.
  if (from >= s.size()) return std::string();
  return std::string(s.substr(from, static_cast<std::size_t>(count)));
}

std::string repeatChar(int n, int code) {
  // A text longer than the limit cannot exist, so such a count is refused
  // like a negative one.
  if (n < 0 || n > kMaxTextLength) throw RunError(kIllegalFunctionCall, Site::repeatChar);
  // Only the low byte of code counts, so 288 fills with blanks (32), whereas charOf refuses it.
  return std::string(static_cast<std::size_t>(n), static_cast<char>(code & 0xFF));
}

std::string blanks(int n) { return repeatChar(n, 32); }

std::string charOf(int code) {
  if (code < 0 || code > 255) throw RunError(kIllegalFunctionCall, Site::charOf);
  return std::string(1, static_cast<char>(code));
}

std::string joinText(std::string_view a, std::string_view b) {
  if (a.size() + b.size() > static_cast<std::size_t>(kMaxTextLength))
    throw RunError(kIllegalFunctionCall, Site::joinText);
  std::string joined;
  joined.reserve(a.size() + b.size());
  joined.append(a);
  joined.append(b);
  return joined;
}

}  // namespace calloscn
