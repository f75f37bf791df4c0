#pragma once
// Why a report's path was refused, or could not be written as the one user
// who controls it, in a sysop's words: the words that stand after the
// report's name on the line that explains the run's end.

#include <optional>
#include <string>
#include <string_view>

#include "system/run_error.h"

namespace calloscn {

// For a run error 75 that the report writer raised for the report at the
// configured path: the planted link it did not follow, the users that
// control the path, or the user it was written as and the system's
// reason. Nothing for any other error.
std::optional<std::string> reportPathFault(const RunError& error, std::string_view configured);

}  // namespace calloscn
