#pragma once
// Configured paths, written for the board's original platform, mapped onto
// this file system.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "system/run_error.h"

namespace calloscn {

// Checks the configured path and maps it onto this file system, each name
// matched in any letter case; opens nothing. RunError at `site`: 52 when
// empty, 64 for a forbidden character, 76 when a directory does not exist.
std::string hostPath(std::string_view configured, Site site = Site::unknown);

// The directory that hostPath finds missing in a configured path, for
// telling the sysop which one it is; empty when hostPath stops at none.
std::string missingDirectory(std::string_view configured);

// The configured path without its drive prefix ("C:"), if it has one.
std::string_view withoutDrive(std::string_view configured);

// The configured path as it reads on this machine before any name is
// looked up: the drive prefix dropped, "\" turned into "/".
std::string plainlyMapped(std::string_view configured);

// The place of the first character that hostPath refuses with RunError 64;
// nothing when the configured path holds none.
std::optional<std::size_t> forbiddenCharacterAt(std::string_view configured);

}  // namespace calloscn
