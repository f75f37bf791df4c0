// The command line as getopt_long reads it: every usage error is one line
// and the hint to --help, with status 2 and no file touched; the spellings
// of the GNU way run as the plain ones do; and the options land where the
// run looks for them.

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runctl/usage.h"
#include "support/board.h"

namespace calloscn {
namespace {

using testing::Config;
using testing::logLine;
using testing::ProgramRun;
using testing::runProgram;
using testing::ScratchDir;

// Three calls, one dated before the --since day of the spelling groups and two after it, so that
// window has a call to leave out. The summary check further down expects the number 3, so an entry
// added or removed here must change that text too.
const std::string kLog = logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400") +
                         logLine("SMITH, MARY", "09", "01-01-95", " 2", "  9600") +
                         logLine("PETER PAN", "23", "02-29-96", " 3", " 31200");

// The names are relative to the scratch directory itself, so a board in a subdirectory has to be
// written separately.
void writeBoard(const ScratchDir& dir) {
  dir.write("CALLOSCN.CFG", Config{}.text());
  dir.write("CALLERS.LOG", kLog);
}

// Every file of the board, by name, with its bytes.
std::map<std::string, std::string> filesOf(const ScratchDir& dir) {
  // Keyed by the path relative to the scratch directory, subdirectories included, so comparing two
  // of these maps with one == finds a file that was added, removed or changed in any byte.
  std::map<std::string, std::string> files;
  for (const std::string& name : dir.names()) {
    // A directory has no bytes to read, so it is left out; a run that only created an empty
    // directory would therefore not show in a comparison.
    if (!std::filesystem::is_directory(dir / name)) files[name] = dir.read(name);
  }
  return files;
}

// Each row gets a board that could run, so that only the command line can be the reason for the
// refusal. Standard error is compared whole, which also rules out a second message before the
// hint.
TEST(CommandLineTest, EveryUsageErrorIsOneLineAndTheHint) {
  // Both names are one byte over a limit, 4095 for the whole name and 255 for one part. The long
  // one breaks both limits, and its row expects the message about the whole name, which fixes the
  // order of the two checks.
  const std::string a4096(4096, 'a');
  const std::string a256(256, 'a');
  // Byte positions in the messages count from 1: three letters come before the escape in OUT, so
  // it is byte 4. An abbreviated option is reported by its full name (--q=1 as --quiet), but an
  // ambiguous one as typed. In the row with backslashes the part is 256 bytes, not the 265 of the
  // whole argument, so a backslash separates parts just as a slash does.
  struct {
    // The words after the program name. A row needs at least one, because the trace below reads
    // the first.
    std::vector<std::string> args;
    std::string errors;  // the whole of standard error
  } const cases[] = {
      // getopt_long's own words.
      {{"--bogus"}, "calloscn: unrecognized option '--bogus'\nTry 'calloscn --help' for more information.\n"},
      {{"--days"}, "calloscn: option '--days' requires an argument\nTry 'calloscn --help' for more information.\n"},
      {{"-v", "--s"},
       "calloscn: option '--s' is ambiguous; possibilities: '--since' '--skip-bad'\n"
       "Try 'calloscn --help' for more information.\n"},
      {{"-x"}, "calloscn: invalid option -- 'x'\nTry 'calloscn --help' for more information.\n"},
      {{"-qx"}, "calloscn: invalid option -- 'x'\nTry 'calloscn --help' for more information.\n"},
      {{"-Cboard", "-C"}, "calloscn: option requires an argument -- 'C'\nTry 'calloscn --help' for more information.\n"},
      {{"--quiet=yes"},
       "calloscn: option '--quiet' doesn't allow an argument\nTry 'calloscn --help' for more information.\n"},
      {{"--q=1"}, "calloscn: option '--quiet' doesn't allow an argument\nTry 'calloscn --help' for more information.\n"},
      {{"--wait"}, "calloscn: option '--wait' requires an argument\nTry 'calloscn --help' for more information.\n"},
      {{"--w"}, "calloscn: option '--wait' requires an argument\nTry 'calloscn --help' for more information.\n"},
      // The values' own checks.
      {{"--threads", "0"},
       "calloscn: option '--threads' takes a whole number of threads, 1 or more, not '0'\n"
       "Try 'calloscn --help' for more information.\n"},
      {{"--wait", "x"},
       "calloscn: option '--wait' takes a whole number of seconds, 0 or more, not 'x'\n"
       "Try 'calloscn --help' for more information.\n"},
      {{"--wait=-1"},
       "calloscn: option '--wait' takes a whole number of seconds, 0 or more, not '-1'\n"
       "Try 'calloscn --help' for more information.\n"},
      {{"--wa", "1.5"},
       "calloscn: option '--wait' takes a whole number of seconds, 0 or more, not '1.5'\n"
       "Try 'calloscn --help' for more information.\n"},
      {{"--wait="},
       "calloscn: option '--wait' takes a whole number of seconds, 0 or more, not ''\n"
       "Try 'calloscn --help' for more information.\n"},
      {{"--wait", " 5"},
       "calloscn: option '--wait' takes a whole number of seconds, 0 or more, not ' 5'\n"
       "Try 'calloscn --help' for more information.\n"},
      {{"--since", "2024-13-01"},
       "calloscn: option '--since': '2024-13-01' is not a real date\nTry 'calloscn --help' for more information.\n"},
      {{"--since", "2000-01-02", "--until", "2000-01-01"},
       "calloscn: the window holds no day: --since 2000-01-02 is after --until 2000-01-01\n"
       "Try 'calloscn --help' for more information.\n"},
      {{"--days", "3", "--until", "2000-01-01"},
       "calloscn: option '--days' cannot be given with '--since' or '--until'\n"
       "Try 'calloscn --help' for more information.\n"},
      {{"-q", "extra"}, "calloscn: unexpected argument 'extra'\nTry 'calloscn --help' for more information.\n"},
      {{"-q", "--help"}, "calloscn: '--help' is answered only alone\nTry 'calloscn --help' for more information.\n"},
      {{"--version", "--wait=0"},
       "calloscn: '--version' is answered only alone\nTry 'calloscn --help' for more information.\n"},
      // Names that the system could not take, refused before anything runs.
      {{"--json", "OUT\x1b[2J.JSON"},
       "calloscn: option '--json': the name holds a control character (0x1B at byte 4)\n"
       "Try 'calloscn --help' for more information.\n"},
      {{"--js=\x7fOUT"},
       "calloscn: option '--json': the name holds a control character (0x7F at byte 1)\n"
       "Try 'calloscn --help' for more information.\n"},
      {{"--png", "PICS\n"},
       "calloscn: option '--png': the name holds a control character (0x0A at byte 5)\n"
       "Try 'calloscn --help' for more information.\n"},
      {{"--json", "-", "--json", "\t"},
       "calloscn: option '--json': the name holds a control character (0x09 at byte 1)\n"
       "Try 'calloscn --help' for more information.\n"},
      {{"--json", a4096},
       "calloscn: option '--json': the name is 4096 bytes long; the system allows 4095\n"
       "Try 'calloscn --help' for more information.\n"},
      {{"--json", "OUT/" + a256 + "/X.JSON"},
       "calloscn: option '--json': a part of the name is 256 bytes long; the system allows 255\n"
       "Try 'calloscn --help' for more information.\n"},
      {{"--png=" + a256},
       "calloscn: option '--png': a part of the name is 256 bytes long; the system allows 255\n"
       "Try 'calloscn --help' for more information.\n"},
      {{"--png", "C:\\PICS\\" + a256 + "\\"},
       "calloscn: option '--png': a part of the name is 256 bytes long; the system allows 255\n"
       "Try 'calloscn --help' for more information.\n"},
      {{"--json", ""}, "calloscn: option '--json' needs a file name\nTry 'calloscn --help' for more information.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ScratchDir dir;
    writeBoard(dir);
    // Taken after the board is written and before the run, so the comparison at the end covers the
    // config and the log as well as new files.
    const auto before = filesOf(dir);
    const ProgramRun run = runProgram(dir.path(), c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(filesOf(dir), before) << "no file touched";
  }
}

// Each group runs one run in as many spellings: the first is the plain
// one, and every other gives the same status, screen, standard error and
// files.
TEST(CommandLineTest, EverySpellingRunsAsThePlainOne) {
  // The longest part the system allows, one byte below the refused name of the test above. With ./
  // in front the whole is 257 bytes and must still run, which shows that the limit of 255 is on a
  // part and not on the whole name.
  const std::string name255(255, 'n');
  struct {
    const char* what;
    // Each inner list is one complete command line; the empty one in the first group is a run with
    // no arguments at all.
    std::vector<std::vector<std::string>> spellings;
    bool screen;              // the run shows its screen (no -q)
    bool verbose;             // -v: standard error holds the summary
    std::string writtenFile;  // besides the reports; empty: none
  } const groups[] = {
      {"no option", {{}, {"--"}, {"--wait", "0"}, {"--wait=300"}, {"--wa", "5"}, {"--wait=99999999999999999999"}},
       true, false, ""},
      {"-v", {{"-v"}, {"--verbose"}, {"--verb"}, {"-v", "--"}, {"-vv"}}, true, true, ""},
      {"-q", {{"-q"}, {"--quiet"}, {"--qu"}, {"-q", "-q"}, {"-q", "--wait=0"}}, false, false, ""},
      {"-q -v", {{"-q", "-v"}, {"-qv"}, {"-vq"}, {"--quiet", "--verbose"}, {"--q", "--verb"}}, false, true, ""},
      {"-q -C",
       {{"-q", "-C", "."}, {"-qC", "."}, {"-qC."}, {"-C", "..", "-qC", "board"}, {"--quiet", "--dir=."}},
       false, false, ""},
      {"--threads", {{"--threads", "2"}, {"--threads=2"}, {"--thr", "2"}, {"--th=2"}}, true, false, ""},
      {"--since", {{"--since", "1995-06-01"}, {"--since=1995-06-01"}, {"--si=1995-06-01"}, {"--sin", "1995-06-01"}},
       true, false, ""},
      {"--skip-bad", {{"--skip-bad"}, {"--sk"}, {"--skip-bad", "--skip-bad"}}, true, false, ""},
      {"--json", {{"--json", "OUT.JSON"}, {"--json=OUT.JSON"}, {"--j", "OUT.JSON"}, {"--json", "X", "--js=OUT.JSON"}},
       true, false, "OUT.JSON"},
      {"--json, a name of 255 bytes", {{"--json", name255}, {"--json=./" + name255}}, true, false, name255},
  };
  for (const auto& g : groups) {
    // Declared inside the group loop, so it is empty again for each group and the first spelling
    // there becomes the reference.
    std::optional<ProgramRun> plain;
    std::map<std::string, std::string> plainFiles;
    for (const auto& args : g.spellings) {
      // The position comes from pointer arithmetic, which works only while args is a reference
      // into the vector; a copy would give a meaningless number.
      SCOPED_TRACE(std::string(g.what) + ", spelling " + std::to_string(&args - g.spellings.data() + 1));
      // -C .. and -C board reach the same board from one directory below.
      ScratchDir dir;
      // The parent directory gets a board of its own, so a run that stopped at -C .. would still
      // succeed. Its reports would then land beside the wrong config, and the check for
      // board/CALLOSCN.LOG would catch it.
      writeBoard(dir);
      dir.write("board/CALLOSCN.CFG", Config{}.text());
      dir.write("board/CALLERS.LOG", kLog);
      const ProgramRun run = runProgram(dir / "board", args);
      // Read from the top of the scratch directory, not from board, so a file written one level
      // too high is seen too.
      const std::map<std::string, std::string> files = filesOf(dir);
      EXPECT_EQ(run.status, 0) << run.errors;
      EXPECT_EQ(run.output.empty(), !g.screen) << run.output;
      // Compared with the flag, not just expected true, so a run without -v must also not open
      // with the summary.
      EXPECT_EQ(run.errors.starts_with("calloscn: caller entries read                    3\n"), g.verbose)
          << run.errors;
      EXPECT_EQ(files.count("board/CALLOSCN.LOG"), 1u);
      if (!g.writtenFile.empty()) {
        EXPECT_EQ(files.count("board/" + g.writtenFile), 1u);
      }
      // The first spelling has passed the checks above but has nothing to be compared with yet.
      if (!plain) {
        plain = run;
        plainFiles = files;
        continue;
      }
      // The runs happen in different directories and at different moments, so these comparisons
      // hold only while screen, messages and reports depend on neither.
      EXPECT_EQ(run.output, plain->output);
      EXPECT_EQ(run.errors, plain->errors);
      // This also shows that the last --json wins: a file X left by the spelling that names both
      // would be an extra entry.
      EXPECT_EQ(files, plainFiles);
    }
  }
}

// What the command line leaves in the options for the run.
TEST(CommandLineTest, OptionsLandWhereTheRunLooksForThem) {
  // A wait beyond the range of int is held at INT_MAX, as 2147483648 shows by one, and 007 is read
  // as decimal 7. Sending JSON to standard output turns quiet on without -q, and a later file name
  // takes both back. Only a bare - means standard output; ./- is an ordinary file name.
  struct {
    std::vector<std::string> args;
    int waitSeconds;
    bool quiet;
    bool jsonToStandardOutput;
    // Stays empty when the JSON goes to standard output, so a path and the flag before it are not
    // both set in any row.
    std::optional<std::string> jsonPath;
  } const cases[] = {
      {{}, 300, false, false, std::nullopt},
      {{"--wait", "0"}, 0, false, false, std::nullopt},
      {{"--wait=007"}, 7, false, false, std::nullopt},
      {{"--wait", "1", "--wait", "2"}, 2, false, false, std::nullopt},
      {{"--wait=2147483647"}, INT_MAX, false, false, std::nullopt},
      {{"--wait=2147483648"}, INT_MAX, false, false, std::nullopt},
      {{"--wait=99999999999999999999"}, INT_MAX, false, false, std::nullopt},
      {{"-q"}, 300, true, false, std::nullopt},
      {{"--json", "-"}, 300, true, true, std::nullopt},
      {{"--json=-", "-q"}, 300, true, true, std::nullopt},
      {{"--json", "OUT.JSON", "--json", "-"}, 300, true, true, std::nullopt},
      {{"--json", "-", "--json", "OUT.JSON"}, 300, false, false, "OUT.JSON"},
      {{"--json", "./-"}, 300, false, false, "./-"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words = {"calloscn"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of words, so words must be complete before this loop; a
    // later insertion could move the strings and leave argv dangling.
    for (std::string& w : words) argv.push_back(w.data());
    // The terminating null that argv has in a real main; the count passed below is taken from
    // words and so leaves it out.
    argv.push_back(nullptr);
    // New for each row, so nothing set by one command line can carry over into the next.
    RunOptions options;
    // An empty result means the run should go on, with no exit status decided yet. The rows share
    // one process, so each call has to start its parsing from the first word again, although
    // getopt_long keeps its position in globals.
    EXPECT_EQ(handleArguments(static_cast<int>(words.size()), argv.data(), options), std::nullopt);
    // Only the first option labels a failure, and several rows begin with --json or --wait; the
    // values printed with it tell them apart.
    const std::string what = words.size() > 1 ? words[1] : "(none)";
    EXPECT_EQ(options.waitSeconds, c.waitSeconds) << what;
    EXPECT_EQ(options.quiet, c.quiet) << what;
    EXPECT_EQ(options.outputs.jsonToStandardOutput, c.jsonToStandardOutput) << what;
    EXPECT_EQ(options.outputs.jsonPath, c.jsonPath) << what;
  }
}

}  // namespace
}  // namespace calloscn
