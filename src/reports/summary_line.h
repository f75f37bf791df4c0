#pragma once
// The one bulletin line whose width the board's configuration decides: the
// summary line holds the board's name as configured, so a long name makes
// it wider than a caller's 80-column screen shows on one row.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace calloscn {

// The widest bulletin line that a caller's 80-column screen shows without
// wrapping; the bulletin layout keeps to it.
inline constexpr std::size_t kBulletinLineColumns = 79;

// The columns of the summary line of both bulletins for a board of that
// name with totalCalls calls (the colour bulletin's colour strings take no
// column): the indent, the name, the texts and the count's print form.
std::size_t summaryLineColumns(std::string_view bbsName, std::int64_t totalCalls);

}  // namespace calloscn
