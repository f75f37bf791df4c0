#include "system/run_error.h"

#include <cstdio>

namespace calloscn {

// The error numbers are plain int constants rather than a scoped type: a
// RunError's number is printed in the failure report and becomes the exit
// status, and boards' batch files test that status by its number.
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

// The failure report shows a site as two groups of four upper-case
// hexadecimal digits (high and low half), so each operation that can fail
// keeps its own fixed number. Each layer keeps the sites of its operations
// beside the code that fails there, under a high half of its own, so that
// no two sites share a number:
//   0001 the number rules       number_site in text/number_forms.h
//   0002 the item reader        reader_site in text/item_reader.h
//   0003 the text writer        Site in system/run_error.h
//   0004 the console            console_site in console/console.h
//   0005 the bulletin pictures  picture_site in reports/bulletin_picture.h
//   0006 the run lock           lock_site in system/run_lock.h
//   0007 the log decoder        decoder_site in system/log_decoder.h
std::string siteText(Site site) {
  auto v = static_cast<std::uint32_t>(site);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X:%04X", static_cast<unsigned>(v >> 16),
                static_cast<unsigned>(v & 0xFFFF));
  return buf;
}

}  // namespace calloscn
