#pragma once
// The plain stretch: bytes in which reading item by item could meet only
// unquoted text items within the text limit, so that every item ends
// exactly at a comma, CR or LF and the caller-log scan can look for
// markers in the stretch as a whole.

#include <cstddef>

namespace calloscn {

// The length of the plain stretch that starts bytes: up to and including
// the last LF of the n bytes, when those up to it hold no double quote,
// NUL or CTRL-Z, and a comma, CR or LF at least every 16384 bytes. 0 when
// they hold no LF or do not qualify.
std::size_t plainStretchLength(const unsigned char* bytes, std::size_t n);

}  // namespace calloscn
