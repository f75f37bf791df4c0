// The line on standard error that explains a run that did not end
// normally, run through the whole program: each way a nightly run can fail,
// with the exact line a sysop finds in the job's log. A run that ends
// normally writes nothing there.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/terminal.h"
#include "console/watched_child.h"
#include "runctl/failure_note.h"
#include "runctl/run_sequence.h"
#include "support/board.h"
#include "support/board_lock.h"
#include "support/current_directory.h"
#include "system/sysio.h"

namespace calloscn {
namespace {

using testing::Config;
using testing::logLine;
using testing::ProgramRun;
using testing::RunConditions;
using testing::runProgramWith;
using testing::ScratchDir;

// Entries the cases build their logs from. Each ends in CR LF, which text() relies on when it cuts
// two characters. kGood must pass a run with the default Config, because limitAfter() measures the
// reports of such a run and aborts if it fails.
const std::string kGood = logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400");
// Node 5 is one above the 4 that item 3 allows in the default Config, and the date is valid, so
// the node alone stops the run.
const std::string kNodeFive = logLine("NODE FIVE", "10", "01-02-95", " 5", " 31200");
// Month and day are both 0 here. The expected note names the month, so this entry also pins which
// of the two is reported.
const std::string kMonthZero = logLine("BAD DATE", "10", "00-00-00", " 1", "  2400");
// The month is valid, so day 32 alone is at fault.
const std::string kDay32 = logLine("BAD DAY", "10", "01-32-95", " 1", "  9600");

// A log line without its CR LF, as the line on standard error quotes it.
std::string text(const std::string& line) { return line.substr(0, line.size() - 2); }

// Removes every CR, so a log made of CR LF lines becomes one with bare LF. The case that uses it
// checks that lines are still counted right.
std::string lfOnly(const std::string& log) {
  std::string out;
  for (char c : log) {
    if (c != '\r') out += c;
  }
  return out;
}

std::string repeated(const std::string& line, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += line;
  return out;
}

// One way for a run to end. Rows are filled by position, so a new field has to go in with every
// row of noteCases() in mind.
struct NoteCase {
  const char* what;
  // Called before CALLOSCN.CFG and CALLERS.LOG are written, with a default Config and a log of one
  // kGood. It changes these in place, or makes files and directories itself. It must not be empty,
  // since runNoteCase() calls it for every row.
  std::function<void(const ScratchDir&, Config&, std::string& log)> arrange;
  // False leaves CALLOSCN.CFG to arrange, which may write a shortened one, make a directory of
  // that name, or do nothing so that it is absent.
  bool writeConfig = true;
  bool unprivileged = false;       // permissions must apply
  int reportsBeforeTheLimit = -1;  // a file-size limit that lets this many reports through; -1: none
  // The expected exit status, the same number the note gives as run error or stop; 0 for the
  // normal run.
  int status;
  std::string errors;  // "{board}" stands for the board's directory
};

// A file-size limit that lets the first `reports` reports of a normal run
// of the board through and stops the next, from the sizes they really have.
rlim_t limitAfter(int reports) {
  // Measured once, on the first call, by a real run. The sizes stand in the order the reports are
  // written, so sizes[reports] belongs to the report that is to fail.
  static const std::vector<std::size_t> sizes = [] {
    ScratchDir dir;
    dir.write("CALLOSCN.CFG", Config{}.text());
    dir.write("CALLERS.LOG", kGood);
    if (testing::runProgram(dir.path()).status != 0) std::abort();
    return std::vector<std::size_t>{dir.read("CALLOSCN.LOG").size(), dir.read("PLAIN.BBS").size(),
                                    dir.read("COLOUR.BBS").size()};
  }();
  // RLIMIT_FSIZE applies to each file by itself, not to their sum, so the limit is one byte above
  // the largest report that must pass. With sizes 900, 500 and 1200, limitAfter(2) gives 901: the
  // first two fit and the third does not. limitAfter(0) gives 1 byte.
  std::size_t limit = 1;
  for (int r = 0; r < reports; ++r) limit = std::max(limit, sizes[static_cast<std::size_t>(r)] + 1);
  // A next report smaller than the limit would be written whole and the case would test nothing,
  // so the test program stops here. It also means reports may only be 0, 1 or 2.
  if (sizes[static_cast<std::size_t>(reports)] < limit) std::abort();
  return limit;
}

// Both table tests build the whole list and pick their rows by the unprivileged flag. After the
// arrange function, a row gives writeConfig, unprivileged, reportsBeforeTheLimit, status and the
// expected text.
std::vector<NoteCase> noteCases() {
  auto nothing = [](const ScratchDir&, Config&, std::string&) {};
  return {
      {"a normal run", nothing, true, false, -1, 0, ""},
      {"no CALLOSCN.CFG", nothing, false, false, -1, 53,
       "calloscn: CALLOSCN.CFG: no such file in {board} (run error 53)\n"},
      {"too few items",
       [](const ScratchDir& dir, Config& c, std::string&) {
         // The first ten lines, one item each.
         const std::string all = c.text();
         std::size_t end = 0;
         // Each round steps past one CR LF, so after ten rounds end is just behind the tenth line.
         // The text must have at least ten lines for this.
         for (int i = 0; i < 10; ++i) end = all.find("\r\n", end) + 2;
         dir.write("CALLOSCN.CFG", all.substr(0, end));
       },
       false, false, -1, 62, "calloscn: CALLOSCN.CFG: 10 items, 24 needed (run error 62)\n"},
      {"a node count beyond 16 bits", [](const ScratchDir&, Config& c, std::string&) { c.nodeCount = "99999"; }, true,
       false, -1, 6, "calloscn: CALLOSCN.CFG item 3: \"99999\" is out of range -32768 to 32767 (run error 6)\n"},
      {"a speed beyond a single", [](const ScratchDir&, Config& c, std::string&) { c.baudRates[3] = "1E39"; }, true,
       false, -1, 6, "calloscn: CALLOSCN.CFG item 11: \"1E39\" is out of range (run error 6)\n"},
      {"CALLOSCN.CFG is a directory",
       [](const ScratchDir& dir, Config&, std::string&) { std::filesystem::create_directory(dir / "CALLOSCN.CFG"); },
       false, false, -1, 75, "calloscn: CALLOSCN.CFG: a directory, not a regular file (run error 75)\n"},
      {"lead-in choice 7", [](const ScratchDir&, Config& c, std::string&) { c.leadInChoice = "7"; }, true, false, -1,
       20, "calloscn: CALLOSCN.CFG item 6: lead-in choice 7, but 5 is the highest (stop 20)\n"},
      {"closing choice 2", [](const ScratchDir&, Config& c, std::string&) { c.closingChoice = "2"; }, true, false, -1,
       20, "calloscn: CALLOSCN.CFG item 7: closing choice 2, but 1 is the highest (stop 20)\n"},
      {"a missing caller log", [](const ScratchDir&, Config& c, std::string&) { c.callerLogPath = "NOSUCH.LOG"; }, true,
       false, -1, 53, "calloscn: caller log NOSUCH.LOG (item 2): no such file in {board} (stop 53)\n"},
      {"a caller log in a missing directory, DOS style",
       [](const ScratchDir&, Config& c, std::string&) { c.callerLogPath = "C:\\SF\\CALLERS.LOG"; }, true, false, -1, 76,
       "calloscn: caller log C:\\SF\\CALLERS.LOG (item 2): directory /SF not found (stop 76)\n"},
      {"a caller log that is a directory",
       [](const ScratchDir& dir, Config& c, std::string&) {
         // CALLERS.LOG is still written beside LOGS, so the failure comes from the configured path
         // alone.
         c.callerLogPath = "LOGS";
         std::filesystem::create_directory(dir / "LOGS");
       },
       true, false, -1, 75, "calloscn: caller log LOGS (item 2): a directory, not a regular file (run error 75)\n"},
      {"an empty caller log path", [](const ScratchDir&, Config& c, std::string&) { c.callerLogPath = ""; }, true,
       false, -1, 52, "calloscn: caller log (item 2): the path is empty (run error 52)\n"},
      {"a forbidden character in the caller log path",
       [](const ScratchDir&, Config& c, std::string&) { c.callerLogPath = "CALLERS;1.LOG"; }, true, false, -1, 64,
       "calloscn: caller log CALLERS;1.LOG (item 2): ';' is not allowed in a path (run error 64)\n"},
      {"a bad date on line 4, CR LF lines",
       [](const ScratchDir&, Config&, std::string& log) { log = repeated(kGood, 3) + kMonthZero + kGood; }, true, false,
       -1, 20,
       "calloscn: CALLERS.LOG line 4: date 00-00-00 has month 0 (stop 20); the line reads \"" + text(kMonthZero) +
           "\"; --skip-bad leaves such entries out\n"},
      {"day 32 on line 3, LF lines",
       [](const ScratchDir&, Config&, std::string& log) { log = lfOnly(repeated(kGood, 2) + kDay32 + kGood); }, true,
       false, -1, 20,
       "calloscn: CALLERS.LOG line 3: date 01-32-95 has day 32 (stop 20); the line reads \"" + text(kDay32) +
           "\"; --skip-bad leaves such entries out\n"},
      {"node 5 on line 77",
       [](const ScratchDir&, Config&, std::string& log) { log = repeated(kGood, 76) + kNodeFive + kGood; }, true, false,
       -1, 1,
       "calloscn: CALLERS.LOG line 77: node 5, but item 3 allows 4 (stop 1); the line reads \"" + text(kNodeFive) +
           "\"; --skip-bad leaves such entries out\n"},
      {"node 5 in the second entry of line 2",
       [](const ScratchDir&, Config&, std::string& log) { log = kGood + text(kGood) + "," + kNodeFive; }, true, false,
       -1, 1,
       // The line is cut 60 characters before the entry's marker.
       "calloscn: CALLERS.LOG line 2: node 5, but item 3 allows 4 (stop 1); the line reads \"... 14:15:00 on 12-25-95 "
       "using Node  1 @   2400 baud,NODE FIVE called at 10:15:00 on 01-02-95 using Node  5 @  31200 baud\"; --skip-bad "
       "leaves such entries out\n"},
      {"a line above the text limit",
       [](const ScratchDir&, Config&, std::string& log) { log = kGood + std::string(40000, 'x') + "\r\n"; }, true,
       false, -1, 5, "calloscn: CALLERS.LOG line 2: an item longer than 32767 characters (run error 5)\n"},
      {"a bulletin directory that is missing",
       [](const ScratchDir&, Config& c, std::string&) { c.plainBulletinPath = "BULLS\\STATPLN.BBS"; }, true, false, -1,
       76,
       "calloscn: BULLS\\STATPLN.BBS (item 4): directory BULLS not found (stop 76); CALLOSCN.LOG was replaced, both "
       "bulletins kept\n"},
      {"the colour bulletin over the caller log",
       [](const ScratchDir&, Config& c, std::string&) { c.colourBulletinPath = "callers.log"; }, true, false, -1, 55,
       "calloscn: callers.log (item 5, found as CALLERS.LOG): would replace the caller log of item 2 (run error 55); "
       "no report was replaced\n"},
      {"a plain bulletin path that names a directory",
       [](const ScratchDir& dir, Config& c, std::string&) {
         // Written in lower case while the directory is PLAIN.BBS, so the note has to give both
         // the configured name and the one found.
         c.plainBulletinPath = "plain.bbs";
         std::filesystem::create_directory(dir / "PLAIN.BBS");
       },
       true, false, -1, 75,
       "calloscn: plain.bbs (item 4, found as PLAIN.BBS): a directory, not a regular file (run error 75); "
       "CALLOSCN.LOG was replaced, both bulletins kept\n"},
      {"a file-size limit at the colour bulletin", nothing, true, false, 2, 61,
       "calloscn: COLOUR.BBS (item 5): file too large (run error 61); CALLOSCN.LOG and the plain bulletin were "
       "replaced, the colour bulletin kept\n"},
      {"a file-size limit at the statistics log", nothing, true, false, 0, 61,
       "calloscn: CALLOSCN.LOG: file too large (run error 61); no report was replaced\n"},
      {"a read-only bulletin directory",
       [](const ScratchDir& dir, Config& c, std::string&) {
         // Only the bulletins go to BULLS. The statistics log stays in the board's directory,
         // where it can still be replaced, so the first failure is the plain bulletin's.
         c.plainBulletinPath = "BULLS\\STATPLN.BBS";
         c.colourBulletinPath = "BULLS\\STATCLR.BBS";
         std::filesystem::create_directory(dir / "BULLS");
         testing::giveToRunUser(dir.path());
         testing::giveToRunUser(dir / "BULLS");
         // 0555 takes write permission from the owner too, while 0755 leaves the board's directory
         // writable for its owner.
         if (chmod(dir.path().c_str(), 0755) != 0 || chmod((dir / "BULLS").c_str(), 0555) != 0) std::abort();
       },
       true, true, -1, 75,
       "calloscn: BULLS\\STATPLN.BBS (item 4): permission denied (run error 75); CALLOSCN.LOG was replaced, both "
       "bulletins kept\n"},
  };
}

// Replaces every "{board}", 7 characters long. The search restarts at the beginning each time, so
// board itself must not contain that text or the loop would not end.
std::string withBoard(std::string text, const std::string& board) {
  for (std::size_t at; (at = text.find("{board}")) != std::string::npos;) text.replace(at, 7, board);
  return text;
}

// Sets up a fresh board for one row, runs the program in it and compares exit status and standard
// error.
void runNoteCase(const NoteCase& c) {
  SCOPED_TRACE(c.what);
  ScratchDir dir;
  Config config;
  std::string log = kGood;
  // Must come before the files are written, as they are made from the config and log it leaves
  // behind.
  c.arrange(dir, config, log);
  if (c.writeConfig) dir.write("CALLOSCN.CFG", config.text());
  dir.write("CALLERS.LOG", log);
  for (const char* input : {"CALLOSCN.CFG", "CALLERS.LOG"}) {
    // Readable by the user of an unprivileged run, whatever the umask.
    if (std::filesystem::is_regular_file(dir / input)) chmod((dir / input).c_str(), 0644);
  }
  RunConditions conditions;
  conditions.unprivileged = c.unprivileged;
  // Ends a run that loops without end after 60 seconds of processor time. Time spent waiting does
  // not count.
  conditions.limits.push_back({RLIMIT_CPU, 60});
  if (c.reportsBeforeTheLimit >= 0) conditions.limits.push_back({RLIMIT_FSIZE, limitAfter(c.reportsBeforeTheLimit)});
  const ProgramRun run = runProgramWith(dir.path(), conditions);
  // Gives back write permission, without which the entries of these directories could not be
  // removed by an ordinary user.
  chmod(dir.path().c_str(), 0755);
  if (std::filesystem::is_directory(dir / "BULLS")) chmod((dir / "BULLS").c_str(), 0755);
  EXPECT_EQ(run.status, c.status) << run.output;
  // Compared whole, so an additional line fails as much as a wrong one, and the normal run must
  // leave standard error empty.
  EXPECT_EQ(run.errors, withBoard(c.errors, dir.path()));
}

TEST(FailureNoteTest, EachFailureIsOneLineOnStandardError) {
  // C:\SF\CALLERS.LOG is looked for under /SF. If that directory existed, the note would not say
  // that it is missing.
  ASSERT_FALSE(std::filesystem::exists("/SF")) << "the DOS-style case needs a machine without /SF";
  for (const NoteCase& c : noteCases()) {
    if (!c.unprivileged) runNoteCase(c);
  }
}

// Root may write anywhere, so this runs the program as an ordinary user.
TEST(FailureNoteTest, ReadOnlyBulletinDirectoryIsPermissionDenied) {
  if (!testing::canRunUnprivileged())
    GTEST_SKIP() << "cannot run the program as an unprivileged user here (changing the user is not allowed, "
                    "or the build directory is closed to other users), so write permissions do not apply";
  // Together with the test above, this runs each row exactly once, or leaves the unprivileged ones
  // out where the user cannot be changed.
  for (const NoteCase& c : noteCases()) {
    if (c.unprivileged) runNoteCase(c);
  }
}

// A stop whose entry cannot be found again in the log (it was cut or
// replaced under the run) still names the stop, and the hint.
TEST(FailureNoteTest, StopWhoseEntryIsNotFoundAgain) {
  ScratchDir dir;
  // The log holds one good entry, with node 1 and a valid date, so a search for the entry behind
  // either stop finds nothing.
  dir.write("CALLERS.LOG", kGood);
  testing::InDirectory inBoard(dir.path());
  Settings settings;
  settings.callerLogPath = "CALLERS.LOG";
  settings.nodeCount = 4;
  RunProgress progress;
  // progress keeps a pointer, so settings must live until the last failureNote() call.
  progress.settings = &settings;
  // The step decides the wording: during scanning, configPathStop with code 20 is told as a bad
  // date and not as a fault of the configuration.
  progress.step = RunStep::scanning;
  const struct {
    RunEnding ending;
    std::string line;
  } cases[] = {
      {{RunEnding::Screen::nodeStop, 1, std::nullopt},
       "calloscn: caller log CALLERS.LOG (item 2): an entry names a node above 4, the number of item 3 (stop 1); "
       "--skip-bad leaves such entries out\n"},
      {{RunEnding::Screen::configPathStop, 20, std::nullopt},
       "calloscn: caller log CALLERS.LOG (item 2): an entry is dated with a month below 1 or a day above 31 (stop "
       "20); --skip-bad leaves such entries out\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(failureNote(progress, c.ending, glyphsFor("UTF-8")), c.line);
}

// A disk that is full for real gives "disk full", the system's reason; the
// program's own run sequence in a child whose writes of report files fail
// with ENOSPC once the statistics log is written, as a full disk's would.
TEST(FailureNoteTest, FullDiskIsDiskFull) {
  ScratchDir dir;
  dir.write("CALLOSCN.CFG", Config{}.text());
  dir.write("CALLERS.LOG", kGood);
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  // A child keeps the replaced write call, the changed directory and the redirected descriptors
  // out of the test process.
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(devNull, 1);
    dup2(err[1], 2);
    close(err[0]);
    // Counts calls, not files: the first goes through and each later one fails. The statistics log
    // must therefore be written in a single call. The note itself must reach standard error by
    // another way, or the test would read nothing.
    sysCalls().write = [](int fd, const void* bytes, size_t count) -> ssize_t {
      static int reports = 0;
      if (++reports == 1) return realSysCalls().write(fd, bytes, count);
      errno = ENOSPC;
      return -1;
    };
    Terminal term;
    Console con;
    // Leaves without the exit handlers and buffered output inherited from the test process.
    _exit(runStatistics(con, term));
  }
  // While the parent holds this end open, the read loop below would never see the end of the pipe.
  close(err[1]);
  std::string errors;
  char buffer[4096];
  // Read to the end before waitpid(), because a child blocked on a full pipe would never exit.
  for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) errors.append(buffer, static_cast<std::size_t>(n));
  close(err[0]);
  int wstatus = 0;
  ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
  ASSERT_TRUE(WIFEXITED(wstatus));
  // The same 61 as for the file-size limit; only the reason in the text tells the two apart.
  EXPECT_EQ(WEXITSTATUS(wstatus), 61);
  EXPECT_EQ(errors,
            "calloscn: PLAIN.BBS (item 4): disk full (run error 61); CALLOSCN.LOG was replaced, both bulletins kept\n");
}

// A run cut short by a signal leaves a line as well, even while it waits
// for another run's lock, before it has read anything. The signal comes
// once the run is seen asleep in the lock.
TEST(FailureNoteTest, SignalWhileWaitingForTheLock) {
  ScratchDir dir;
  dir.write("CALLOSCN.CFG", Config{}.text());
  dir.write("CALLERS.LOG", kGood);
  const int held = testing::holdBoardLock(dir.path());  // the test stands for the other run
  ASSERT_GE(held, 0);
  int out[2], err[2];
  // With O_CLOEXEC these descriptors close when the program is executed, so it keeps no stray
  // copies of the pipes.
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
  testing::WatchedChild run([&]() -> int { testing::execProgram(dir.path(), out[1], err[1]); });
  close(out[1]);
  close(err[1]);
  // Without this wait the signal could arrive before the run is ready for it or has reached the
  // lock.
  ASSERT_TRUE(run.watchUntil([](const testing::Sleep& s) { return s.syscall == SYS_fcntl; }))
      << "the run ended without waiting for the lock: wait status " << run.status();
  // The run said on standard error that it waits, just before it did.
  std::string errors;
  char buffer[4096];
  // Stops at the first newline. The run is still alive and holds the pipe open, so reading to the
  // end here would wait forever.
  while (errors.find('\n') == std::string::npos) {
    const ssize_t n = read(err[0], buffer, sizeof buffer);
    if (n <= 0) break;
    errors.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(errors, "Waiting for another run of calloscn in this directory to end...\n");
  run.send(SIGTERM);
  // The signal ends the run, which closes its ends of the pipes, so both loops now finish.
  for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) errors.append(buffer, static_cast<std::size_t>(n));
  std::string output;
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
  run.waitForEnd();
  ASSERT_TRUE(run.ended());
  const int wstatus = run.status();
  close(out[0]);
  close(err[0]);
  // Held until the run is over, so the run cannot have got the lock and gone on to its work.
  close(held);
  // The run must die of the signal itself, not exit with a status of its own, so that its caller
  // sees the real cause.
  ASSERT_TRUE(WIFSIGNALED(wstatus)) << "status " << wstatus;
  EXPECT_EQ(WTERMSIG(wstatus), SIGTERM);
  EXPECT_EQ(errors,
            "Waiting for another run of calloscn in this directory to end...\n"
            "calloscn: CALLOSCN.CFG: ended by SIGTERM (terminated)\n");
  EXPECT_EQ(output, "");
  // The two inputs and the lock file are there, but no report.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"CALLERS.LOG", "CALLOSCN.CFG", "CALLOSCN.LCK"}))
      << "nothing written";
}

}  // namespace
}  // namespace calloscn
