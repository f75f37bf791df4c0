#include "runctl/usage.h"

#include <cstdio>
#include <string>

namespace calloscn {

std::string_view usageText() {
  return "Usage: calloscn\n"
         "       calloscn --help | --version\n"
         "\n"
         "Caller statistics for a bulletin-board system. Run it with no arguments in\n"
         "the board's directory: it reads CALLOSCN.CFG there, scans the caller log named\n"
         "in it, counts the calls by hour, weekday and connection speed, and writes\n"
         "\n"
         "  CALLOSCN.LOG        the statistics log, in the current directory\n"
         "  plain bulletin      a bar graph in code page 437 box characters\n"
         "  colour bulletin     the same with ANSI colour\n"
         "\n"
         "at the paths the configuration names, then shows both bulletins.\n"
         "\n"
         "Exit status:\n"
         "  0        the run completed\n"
         "  1        a caller entry names a node above the configured number of nodes\n"
         "  2        the command line was wrong (nothing was read or written)\n"
         "  20       a bad code choice or a bad date in the caller log\n"
         "  53, 76   the caller log, or a directory of a configured path, does not exist\n"
         "  other    the number of the run error that the failure report names\n";
}

std::optional<int> handleArguments(int argc, char** argv) {
  if (argc <= 1) return std::nullopt;
  const std::string first = argv[1];
  if (argc == 2 && (first == "--help" || first == "-h")) {
    std::fwrite(usageText().data(), 1, usageText().size(), stdout);
    return 0;
  }
  if (argc == 2 && first == "--version") {
    std::printf("calloscn %.*s\n", static_cast<int>(kProgramVersion.size()), kProgramVersion.data());
    return 0;
  }
  std::fprintf(stderr, "calloscn: unexpected argument '%s'; it takes none.\n\n", first.c_str());
  std::fwrite(usageText().data(), 1, usageText().size(), stderr);
  return 2;
}

}  // namespace calloscn
