// calloscn: caller statistics and bulletins for a bulletin-board system.
// Run in the board's directory, or given it with -C.

#include <clocale>
#include <csignal>
#include <optional>

#include "console/console.h"
#include "console/terminal.h"
#include "runctl/run_sequence.h"
#include "runctl/usage.h"
#include "runctl/working_directory.h"

int main(int argc, char** argv) {
  // What is written to standard output is only shown: once nobody reads it
  // (a pipe into `head`, a closed window), the program goes on without it,
  // and the reports and the exit status are those of any other run.
  std::signal(SIGPIPE, SIG_IGN);
  // An argument given by mistake must never lead to a run that replaces a
  // board's reports.
  calloscn::RunOptions options;
  if (const std::optional<int> status = calloscn::handleArguments(argc, argv, options)) return *status;
  options.processors = calloscn::testProcessors();
  // Before the locale is set, so that the system's reason is in the same
  // words as every other message of the program.
  if (const std::optional<int> status = calloscn::changeToDirectories(options.directories)) return *status;

  std::setlocale(LC_ALL, "");
  // A file-size limit must give "Disk full", not kill the process.
  std::signal(SIGXFSZ, SIG_IGN);
  // -q (or --json -): the run writes nothing to standard output and waits
  // for no key, on a terminal too.
  calloscn::TerminalFiles screen;
  screen.quiet = options.quiet;
  // Standard input that is a caller log is no keyboard.
  if (options.logFromStandardInput()) screen.input = -1;
  calloscn::Terminal terminal(screen);
  calloscn::Console console;
  return calloscn::runStatistics(console, terminal, options);
}
