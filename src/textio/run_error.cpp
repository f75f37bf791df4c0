/*
 * Turns run-error numbers and sites into text; the messages are string literals, so what() can
 * return one without allocating and the pointer outlives the exception.
 */
#include "textio/run_error.h"

#include <cstdio>

namespace calloscn {

const char* errorMessage(int number) {
  switch (number) {
    case 5: return "Illegal function call";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 13: return "Type mismatch";
    case 14: return "Out of string space";
    case 20: return "RESUME without error";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 55: return "File already open";
    case 61: return "Disk full";
    case 62: return "Input past end of file";
    case 64: return "Bad file name";
    case 67: return "Too many files";
    case 70: return "Permission denied";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    default: return "Unprintable error";
  }
}

const char* RunError::what() const noexcept { return errorMessage(number); }

std::string siteText(Site site) {
  auto v = static_cast<std::uint32_t>(site);
  // Each half of the 32-bit value prints as exactly four hex digits, so nine characters and the
  // NUL fit: 0x1A2B0003 gives 1A2B:0003.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X:%04X", static_cast<unsigned>(v >> 16),
                static_cast<unsigned>(v & 0xFFFF));
  return buf;
}

}  // namespace calloscn
