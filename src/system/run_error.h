#pragma once
// Numbered run errors. Every operation that fails throws a RunError at once
// and does not return; the run sequence catches it in exactly one place
// (the error trap) and decides between a stop screen and the failure report.

#include <cstdint>
#include <exception>
#include <string>

namespace calloscn {

// Where in the program a failing operation stands. The failure report shows
// the value as two groups of four upper-case hexadecimal digits (high and low
// half), so each operation that can fail keeps its own fixed number. Each
// layer keeps the sites of its operations beside the code that fails there,
// under a high half of its own, so that no two sites share a number:
//   0001 the number rules       number_site in text/number_forms.h
//   0002 the item reader        reader_site in text/item_reader.h
//   0003 the text writer        here
//   0004 the console            console_site in console/console.h
//   0005 the bulletin pictures  picture_site in reports/bulletin_picture.h
enum class Site : std::uint32_t {
  unknown = 0x0000'0000,
  // Text writer.
  writerOpen = 0x0003'0010,
  writerWrite = 0x0003'0018,
  writerClose = 0x0003'0028,
};

// The run error numbers, each named after the message the failure report
// prints for it. They are plain int constants rather than a scoped type: a
// RunError's number is printed in the failure report and becomes the exit
// status, and boards' batch files test that status by its number.
enum ErrorNumber : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kTypeMismatch = 13,
  kOutOfStringSpace = 14,
  kResumeWithoutError = 20,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kFileAlreadyOpen = 55,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kPermissionDenied = 70,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

struct RunError : std::exception {
  int number;       // an ErrorNumber, see errorMessage
  Site site;        // the operation that failed
  // The errno the system answered with, so that the line explaining the
  // failure can give the system's reason; 0 when the program refused on its
  // own finding (a file that is no regular file, a path that does not map).
  int systemError;

  RunError(int number, Site site, int systemError = 0) noexcept
      : number(number), site(site), systemError(systemError) {}
  const char* what() const noexcept override;
};

// The message of an error number exactly as the failure report prints it;
// "Unprintable error" for a number without one.
const char* errorMessage(int number);

// "SSSS:OOOO" for a site.
std::string siteText(Site site);

}  // namespace calloscn
