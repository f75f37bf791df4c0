#pragma once
// Numbered run errors. Every operation that fails throws a RunError at once
// and does not return; the run sequence catches it in exactly one place
// (the error trap) and decides between a stop screen and the failure report.

#include <cstdint>
#include <exception>
#include <string>

namespace calloscn {

// Where in the program a failing operation stands, a fixed number for each
// operation that the failure report shows (see siteText). Each layer keeps
// its sites beside its code, under a high half of its own.
enum class Site : std::uint32_t {
  unknown = 0x0000'0000,
  // Text writer.
  writerOpen = 0x0003'0010,
  writerWrite = 0x0003'0018,
  writerClose = 0x0003'0028,
};

// The run error numbers, each named after the message the failure report
// prints for it; a RunError's number is also the run's exit status.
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
