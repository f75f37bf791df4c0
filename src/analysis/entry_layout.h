#pragma once
// Where the fields of a caller entry stand: every field is the piece of
// fixed length at a fixed distance from the marker's first character,
// whatever the characters in between hold.

#include <cstddef>

namespace calloscn::entry_layout {

struct Piece {
  std::size_t offset;  // from the marker's first character
  std::size_t length;  // characters, fewer where the item ends first
};

// The host writes each entry as
//
//   called at HH:MM:SS on MM-DD-YY using Node NN @ SSSSSS baud
//
// and these are its fields.
inline constexpr Piece kHour{10, 2};
inline constexpr Piece kMonth{22, 2};
inline constexpr Piece kDay{25, 2};
inline constexpr Piece kYear{28, 2};  // two digits, read as a year of 1969 ... 2068
inline constexpr Piece kNode{42, 2};
inline constexpr Piece kSpeed{47, 6};

// The characters from the marker on that hold every field.
inline constexpr std::size_t kFieldsEnd = kSpeed.offset + kSpeed.length;

}  // namespace calloscn::entry_layout
