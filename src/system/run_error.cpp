#include "system/run_error.h"

#include <cstdio>

namespace calloscn {

const char* errorMessage(int number) {
  switch (number) {
    case kIllegalFunctionCall: return "Illegal function call";
    case kOverflow: return "Overflow";
    case kOutOfMemory: return "Out of memory";
    case kTypeMismatch: return "Type mismatch";
    case kOutOfStringSpace: return "Out of string space";
    case kResumeWithoutError: return "RESUME without error";
    case kBadFileNameOrNumber: return "Bad file name or number";
    case kFileNotFound: return "File not found";
    case kFileAlreadyOpen: return "File already open";
    case kDiskFull: return "Disk full";
    case kInputPastEndOfFile: return "Input past end of file";
    case kBadFileName: return "Bad file name";
    case kTooManyFiles: return "Too many files";
    case kPermissionDenied: return "Permission denied";
    case kPathFileAccessError: return "Path/File access error";
    case kPathNotFound: return "Path not found";
    default: return "Unprintable error";
  }
}

const char* RunError::what() const noexcept { return errorMessage(number); }

std::string siteText(Site site) {
  auto v = static_cast<std::uint32_t>(site);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X:%04X", static_cast<unsigned>(v >> 16),
                static_cast<unsigned>(v & 0xFFFF));
  return buf;
}

}  // namespace calloscn
