#pragma once
// The -C option: the run moves to the board's directory itself, as make -C
// and tar -C do, so that a maintenance job needs no cd before it.

#include <optional>
#include <string>
#include <vector>

namespace calloscn {

// Changes the working directory to each of dirs in turn, a relative one
// taken from the one before; nothing when every change was made. Otherwise
// says why on standard error and returns exit status 2.
std::optional<int> changeToDirectories(const std::vector<std::string>& dirs);

}  // namespace calloscn
