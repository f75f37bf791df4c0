#pragma once
// The name of a report's temporary file, ".calloscn-PID-HEX.tmp", made and
// read back: the process that made it, so that a run can remove the files
// that a run killed outright (SIGKILL, a power cut) left behind.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace calloscn {

// 16 lower-case hexadecimal digits from 64 bits of the kernel's random
// source, so that nobody can guess the next name and take it first.
std::string randomNamePart();

// ".calloscn-PID-RANDOM.tmp" for the process and the random part.
std::string temporaryName(pid_t process, std::string_view randomPart);

// The process that made a temporary file of this program, read from its
// name; nothing for any other name.
std::optional<pid_t> temporaryNameProcess(std::string_view name);

// Removes the temporary files in `directory` that a run killed outright
// left behind: files of this program's name, belonging to the running
// user, whose process is gone. A file of a run still going, or of another
// user, is left alone. Best effort: a directory that cannot be listed keeps
// what it holds.
void removeStaleTemporaryFiles(const std::string& directory);

}  // namespace calloscn
