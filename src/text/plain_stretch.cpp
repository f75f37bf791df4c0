#include "text/plain_stretch.h"

#include <cstring>

#include "text/byte_search.h"

namespace calloscn {

std::size_t plainStretchLength(const unsigned char* bytes, std::size_t n) {
  constexpr unsigned char kCtrlZ = 26;
  const void* lastLineFeed = memrchr(bytes, '\n', n);
  if (lastLineFeed == nullptr) return 0;
  const std::size_t length = static_cast<std::size_t>(static_cast<const unsigned char*>(lastLineFeed) - bytes) + 1;
  if (std::memchr(bytes, '"', length) || std::memchr(bytes, 0, length) || std::memchr(bytes, kCtrlZ, length)) return 0;
  // A line end or comma in every block of 16384 bytes keeps every item
  // below 32767 bytes.
  constexpr std::size_t kBlock = 16384;
  for (std::size_t at = 0; at + kBlock <= length; at += kBlock) {
    if (!std::memchr(bytes + at, '\n', kBlock) && findFirstOf<',', '\r'>(bytes + at, kBlock) == kBlock) return 0;
  }
  return length;
}

}  // namespace calloscn
