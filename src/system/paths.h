#pragma once
// Configured paths mapped onto this file system. A configured path may be
// written for the board's original platform: "\" and "/" both separate
// directories, a drive prefix such as "C:" is dropped, and a component that
// does not exist under its exact name is matched to a directory entry whose
// name differs only in letter case.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "system/run_error.h"

namespace calloscn {

// Checks the configured path (RunError 52 when empty, 64 for a wildcard or
// a forbidden character) and maps it. Every directory component must exist
// (RunError 76 otherwise); the last component is matched when an entry of
// that name exists in any letter case, else kept as written (a new file is
// created under the name as written). When several entries match, the one
// whose name sorts first byte by byte is taken, so a run always picks the
// same file. Does not open anything. The errors carry `site`, the operation
// that is opening the file.
std::string hostPath(std::string_view configured, Site site = Site::unknown);

// The directory of a configured path that hostPath finds missing (or that
// is no directory), for telling the sysop which one it is: the components
// before it as hostPath maps them, then its name as written ("/SF" for
// "C:\SF\CALLERS.LOG" on a machine without /SF). Empty when hostPath
// does not stop at a directory.
std::string missingDirectory(std::string_view configured);

// The configured path without its drive prefix ("C:"), if it has one.
std::string_view withoutDrive(std::string_view configured);

// The place of the first character of a configured path that no path may
// hold (a wildcard, a control character, a colon that is no drive
// prefix), which hostPath refuses with RunError 64; nothing when it holds
// none.
std::optional<std::size_t> forbiddenCharacterAt(std::string_view configured);

}  // namespace calloscn
