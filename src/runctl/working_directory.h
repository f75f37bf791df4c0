#pragma once
// The -C option: the run moves to the board's directory itself, as make -C
// and tar -C do, so that a maintenance job needs no cd before it.

#include <optional>
#include <string>
#include <vector>

namespace calloscn {

// Changes the working directory to each of dirs in turn, a relative one
// taken from the one before. A directory that is missing, is no directory,
// or cannot be read or entered ends the program before any file is read or
// written: "calloscn: cannot change to directory DIR: " and the system's
// reason go to standard error, and the result is exit status 2. Returns
// nothing when every change was made.
std::optional<int> changeToDirectories(const std::vector<std::string>& dirs);

}  // namespace calloscn
