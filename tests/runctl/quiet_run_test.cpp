// -q, --quiet and --json - through the whole program: nothing on standard
// output (on a terminal too), no key waited for, and the files, statuses
// and lines on standard error of a run without them; with --json - the
// JSON tallies are all that standard output holds.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/board.h"

namespace calloscn {
namespace {

using nlohmann::json;
using testing::Config;
using testing::logLine;
using testing::ProgramRun;
using testing::RunConditions;
using testing::runProgram;
using testing::runProgramWith;
using testing::ScratchDir;

const std::string kLog = logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400") +
                         logLine("SMITH, MARY", "09", "01-01-95", " 2", "  9600") +
                         logLine("PETER PAN", "23", "02-29-96", " 3", " 31200");
const std::string kNodeFive = logLine("NODE FIVE", "10", "01-02-95", " 5", " 31200");

// Every file of the board, by name, with its bytes; a directory by its name.
std::map<std::string, std::string> filesOf(const ScratchDir& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : dir.names()) {
    files[name] = std::filesystem::is_directory(dir / name) ? "(directory)" : dir.read(name);
  }
  return files;
}

// The run's standard error with its board's directory written {board}.
std::string errorsOf(const ProgramRun& run, const ScratchDir& dir) {
  std::string errors = run.errors;
  for (std::size_t at; (at = errors.find(dir.path())) != std::string::npos;) errors.replace(at, dir.path().size(), "{board}");
  return errors;
}

// A board: the configuration (none when writeConfig is false) and the log.
struct Board {
  Config config;
  std::string log = kLog;
  bool writeConfig = true;

  void writeTo(const ScratchDir& dir) const {
    if (writeConfig) dir.write("CALLOSCN.CFG", config.text());
    dir.write("CALLERS.LOG", log);
  }
};

// Each run once as it is and once with -q, on boards alike: the quiet one
// writes nothing to standard output and is the other in everything else.
TEST(QuietRunTest, NothingOnStandardOutputAndEverythingElseAsWithoutIt) {
  struct {
    const char* what;
    std::function<void(Board&)> arrange;
    std::vector<std::string> args;
    int status;
    std::string errorsStart;  // standard error begins so, "{board}" for the board's directory
  } const cases[] = {
      {"a run that completes", nullptr, {}, 0, ""},
      {"-v", nullptr, {"-v"}, 0, "calloscn: caller entries read                    3\n"},
      {"--skip-bad leaving an entry out", [](Board& b) { b.log += kNodeFive; }, {"--skip-bad"}, 0,
       "calloscn: CALLERS.LOG line 4 left out: node 5, but item 3 allows 4"},
      {"--json and --png", nullptr, {"--json", "OUT.JSON", "--png", "."}, 0, ""},
      {"a missing caller log", [](Board& b) { b.config.callerLogPath = "NOSUCH.LOG"; }, {}, 53,
       "calloscn: caller log NOSUCH.LOG (item 2): no such file in {board} (stop 53)\n"},
      {"a node above item 3", [](Board& b) { b.log += kNodeFive; }, {}, 1,
       "calloscn: CALLERS.LOG line 4: node 5, but item 3 allows 4 (stop 1)"},
      {"no CALLOSCN.CFG, the failure report", [](Board& b) { b.writeConfig = false; }, {}, 53,
       "calloscn: CALLOSCN.CFG: no such file in {board} (run error 53)\n"},
      {"a plain bulletin in a missing directory", [](Board& b) { b.config.plainBulletinPath = "NODIR\\PLAIN.BBS"; },
       {}, 76, "calloscn: NODIR\\PLAIN.BBS (item 4): directory NODIR not found (stop 76)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    if (c.arrange) c.arrange(board);
    ScratchDir loudDir, quietDir;
    board.writeTo(loudDir);
    board.writeTo(quietDir);
    std::vector<std::string> quietArgs = {"-q"};
    quietArgs.insert(quietArgs.end(), c.args.begin(), c.args.end());
    const ProgramRun loud = runProgram(loudDir.path(), c.args);
    const ProgramRun quiet = runProgram(quietDir.path(), quietArgs);
    EXPECT_NE(loud.output, "") << "without -q the screen is written";
    EXPECT_EQ(quiet.output, "");
    EXPECT_EQ(loud.status, c.status);
    EXPECT_EQ(quiet.status, c.status);
    EXPECT_TRUE(errorsOf(quiet, quietDir).starts_with(c.errorsStart)) << quiet.errors;
    EXPECT_EQ(c.errorsStart.empty(), quiet.errors.empty()) << quiet.errors;
    EXPECT_EQ(errorsOf(quiet, quietDir), errorsOf(loud, loudDir));
    EXPECT_EQ(filesOf(quietDir), filesOf(loudDir));
  }
}

struct PtyRun {
  int status = -1;     // exit status, or 128 + signal
  std::string screen;  // every byte the terminal received
  std::string errors;  // standard error, when it is a pipe
};

// Runs the program in dir on a fresh pseudo-terminal of 80 x 25, its
// standard input and output (and standard error, with errorsOnTerminal)
// the terminal, and reads the terminal until the program has closed it. A
// run that waits for a key nobody presses ends by SIGALRM after a minute.
PtyRun runOnPty(const ScratchDir& dir, const std::vector<std::string>& args, bool errorsOnTerminal = false) {
  int errors[2];
  if (pipe2(errors, O_CLOEXEC) != 0) std::abort();
  int master = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    if (!errorsOnTerminal) dup2(errors[1], 2);
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    std::string program = CALLOSCN_BINARY;
    std::vector<std::string> copies = args;
    std::vector<char*> argv = {program.data()};
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("TERM", "xterm-256color", 1);
    alarm(60);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(errors[1]);
  EXPECT_GT(pid, 0) << "forkpty";
  PtyRun run;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n > 0) {
      run.screen.append(buf, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO: the program has ended and its terminal is closed
    }
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  for (ssize_t n; (n = ::read(errors[0], buf, sizeof buf)) > 0;) run.errors.append(buf, static_cast<std::size_t>(n));
  close(errors[0]);
  close(master);
  return run;
}

TEST(QuietRunTest, OnATerminalNothingIsShownAndNoKeyAwaited) {
  // Without -q the terminal gets the screen, which shows that the terminal
  // is read.
  {
    ScratchDir dir;
    Board{}.writeTo(dir);
    const PtyRun shown = runOnPty(dir, {});
    EXPECT_EQ(shown.status, 0);
    EXPECT_NE(shown.screen.find("\x1b["), std::string::npos) << "escape sequences on the terminal";
  }
  const struct {
    const char* what;
    std::vector<std::string> args;
    bool writeConfig;
    bool errorsOnTerminal;
    int status;
    std::string screen;  // "{board}" for the board's directory
    std::string errors;
  } cases[] = {
      {"a run that completes", {"-q"}, true, false, 0, "", ""},
      {"a run that completes, with --quiet and -v", {"--quiet", "-v"}, true, false, 0, "",
       "calloscn: caller entries read                    3\n"},
      // Without -q the failure report would wait for a key here.
      {"no CALLOSCN.CFG", {"-q"}, false, false, 53, "",
       "calloscn: CALLOSCN.CFG: no such file in {board} (run error 53)\n"},
      // The terminal turns the line end into CR LF; nothing comes before it.
      {"no CALLOSCN.CFG, standard error on the terminal", {"-q"}, false, true, 53,
       "calloscn: CALLOSCN.CFG: no such file in {board} (run error 53)\r\n", ""},
      {"--json - and no CALLOSCN.CFG", {"--json", "-"}, false, false, 53, "",
       "calloscn: CALLOSCN.CFG: no such file in {board} (run error 53)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    Board board;
    board.writeConfig = c.writeConfig;
    board.writeTo(dir);
    const PtyRun run = runOnPty(dir, c.args, c.errorsOnTerminal);
    auto withBoard = [&dir](std::string text) {
      if (const std::size_t at = text.find("{board}"); at != std::string::npos) text.replace(at, 7, dir.path());
      return text;
    };
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.screen, withBoard(c.screen));
    if (c.errors.empty()) {
      EXPECT_EQ(run.errors, "");
    } else {
      EXPECT_TRUE(run.errors.starts_with(withBoard(c.errors))) << run.errors;
    }
    EXPECT_EQ(dir.exists("CALLOSCN.LOG"), c.writeConfig);
  }
}

// The JSON tallies of the board, worked out by hand: three entries, each
// counted by its hour; two at a configured speed (2400 and 9600), the
// third (31200) in no slot.
void expectTheBoardsTallies(const std::string& text) {
  const json tallies = json::parse(text, nullptr, false);
  ASSERT_FALSE(tallies.is_discarded()) << "not JSON: " << text;
  EXPECT_EQ(tallies["format"], 1);
  EXPECT_EQ(tallies["board"], "Harbour Light");
  EXPECT_TRUE(tallies["window"].is_null());
  EXPECT_EQ(tallies["entries"]["read"], 3);
  EXPECT_EQ(tallies["entries"]["counted_by_hour"], 3);
  EXPECT_EQ(tallies["entries"]["accepted"], 2);
  std::vector<int> byHour(24, 0);
  byHour[9] = byHour[14] = byHour[23] = 1;
  EXPECT_EQ(tallies["calls_by_hour"], json(byHour));
}

TEST(QuietRunTest, JsonToStandardOutputIsAllThatStandardOutputHolds) {
  ScratchDir plainDir, fileDir;
  Board{}.writeTo(plainDir);
  Board{}.writeTo(fileDir);
  const ProgramRun plain = runProgram(plainDir.path());
  const ProgramRun toFile = runProgram(fileDir.path(), {"--json", "OUT.JSON"});
  ASSERT_EQ(toFile.status, 0);
  const std::string jsonText = fileDir.read("OUT.JSON");
  expectTheBoardsTallies(jsonText);
  const std::map<std::string, std::string> reports = filesOf(plainDir);

  const struct {
    const char* what;
    std::vector<std::string> args;
    bool jsonOnOutput;  // else the screen
    std::string jsonFile;  // where else the JSON is; empty: nowhere
    bool pictures;      // the pictures in the directory "-"
    bool verbose;
  } cases[] = {
      {"--json -", {"--json", "-"}, true, "", false, false},
      {"--json=-", {"--json=-"}, true, "", false, false},
      {"--js -", {"--js", "-"}, true, "", false, false},
      {"with -q as well", {"-q", "--json", "-"}, true, "", false, false},
      {"-v on standard error", {"--json", "-", "-v"}, true, "", false, true},
      {"the last --json counts: -", {"--json", "OUT.JSON", "--json", "-"}, true, "", false, false},
      {"the last --json counts: a file", {"--json", "-", "--json", "OUT.JSON"}, false, "OUT.JSON", false, false},
      {"./- names a file", {"--json", "./-"}, false, "-", false, false},
      {"--png - names a directory", {"--json", "-", "--png", "-"}, true, "", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    Board{}.writeTo(dir);
    if (c.pictures) std::filesystem::create_directory(dir / "-");
    const ProgramRun run = runProgram(dir.path(), c.args);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, c.jsonOnOutput ? jsonText : plain.output);
    if (c.jsonOnOutput) expectTheBoardsTallies(run.output);
    EXPECT_EQ(run.errors.starts_with("calloscn: caller entries read                    3\n"), c.verbose) << run.errors;
    if (!c.verbose) {
      EXPECT_EQ(run.errors, "");
    }
    std::map<std::string, std::string> expected = reports;
    if (!c.jsonFile.empty()) expected[c.jsonFile] = jsonText;
    std::map<std::string, std::string> files = filesOf(dir);
    if (c.pictures) {
      EXPECT_EQ(files["-"], "(directory)");
      EXPECT_TRUE(files["-/PLAIN.png"].starts_with("\x89PNG\r\n")) << "the plain bulletin's picture";
      EXPECT_TRUE(files["-/COLOUR.png"].starts_with("\x89PNG\r\n")) << "the colour bulletin's picture";
      files.erase("-");
      files.erase("-/PLAIN.png");
      files.erase("-/COLOUR.png");
    }
    EXPECT_EQ(files, expected);
  }
}

// Standard output that takes no more: a full disk ends the run as a file
// that cannot be written would, after the reports; a reader that has gone
// is let go, as the screen's is.
TEST(QuietRunTest, JsonToStandardOutputThatCannotBeWritten) {
  const struct {
    const char* what;
    std::function<void()> output;  // makes standard output, in the child
    int status;
    std::string errors;
  } cases[] = {
      {"a full disk",
       [] {
         const int full = open("/dev/full", O_WRONLY);
         if (full < 0 || dup2(full, 1) != 1) _exit(126);
       },
       61, "calloscn: --json -: disk full (run error 61); all three reports were replaced\n"},
      {"a pipe nobody reads",
       [] {
         int ends[2];
         if (pipe(ends) != 0 || dup2(ends[1], 1) != 1) _exit(126);
         close(ends[0]);
         close(ends[1]);
       },
       0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    Board{}.writeTo(dir);
    RunConditions conditions;
    conditions.args = {"--json", "-"};
    conditions.beforeStart = c.output;
    const ProgramRun run = runProgramWith(dir.path(), conditions);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.errors, c.errors);
    for (const char* report : {"CALLOSCN.LOG", "PLAIN.BBS", "COLOUR.BBS"}) EXPECT_TRUE(dir.exists(report)) << report;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"CALLERS.LOG", "CALLOSCN.CFG", "CALLOSCN.LCK", "CALLOSCN.LOG", "COLOUR.BBS",
                                                      "PLAIN.BBS"}));
  }
}

}  // namespace
}  // namespace calloscn
