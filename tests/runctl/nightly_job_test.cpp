// The nightly job as the Debian package ships it, in
// /usr/share/doc/calloscn/examples: the crontab line run as cron runs it,
// and the systemd service and timer checked by systemd-analyze. Both name
// the installed program, /usr/bin/calloscn, and the board /srv/bbs; the
// tests put the program built here and a scratch board in their place.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/board.h"

namespace calloscn {
namespace {

using testing::Config;
using testing::logLine;
using testing::ProgramRun;
using testing::ScratchDir;

const std::string kExamples = std::string(CALLOSCN_SOURCE_DIR) + "/packaging/examples/";
const std::string kInstalledProgram = "/usr/bin/calloscn";

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces the one occurrence of what in text; a text that holds it never
// or more than once fails the test, so that nothing is left unreplaced.
std::string replaceOnce(std::string text, const std::string& what, const std::string& with) {
  const std::size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << "no " << what << " in\n" << text;
  if (at == std::string::npos) return text;
  EXPECT_EQ(text.find(what, at + 1), std::string::npos) << what << " more than once in\n" << text;
  return text.replace(at, what.size(), with);
}

// Runs argv (its first element a full path) in directory dir with exactly
// the environment env, standard input from /dev/null, and standard output
// and error captured apart.
ProgramRun runCommand(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const std::string& dir) {
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    std::vector<std::string> args = argv, vars = env;
    std::vector<char*> argp, envp;
    for (auto& a : args) argp.push_back(a.data());
    for (auto& v : vars) envp.push_back(v.data());
    argp.push_back(nullptr);
    envp.push_back(nullptr);
    alarm(120);
    execve(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  ProgramRun run;
  testing::readOutputs(out[0], err[0], run);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return run;
}

// The command of the example crontab's one entry: what follows its five
// time fields. Comment and empty lines are not entries.
std::string crontabCommand() {
  std::istringstream lines(readFile(kExamples + "crontab"));
  std::vector<std::string> entries;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    entries.push_back(line);
  }
  EXPECT_EQ(entries.size(), 1u) << "one entry in the example crontab";
  if (entries.empty()) return "";
  std::istringstream fields(entries[0]);
  std::string field;
  for (int i = 0; i < 5; ++i) fields >> field;
  std::string command;
  std::getline(fields >> std::ws, command);
  return command;
}

// Two calls: a Monday afternoon at 2400 baud and a Sunday morning at 9600.
const std::string kLog = logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400") +
                         logLine("SMITH, MARY", "09", "01-01-95", " 2", "  9600");

const std::string kStatisticsOfTwoCalls =
    " 300  baud calls : 0 \r\n"
    " 2400  baud calls : 1 \r\n"
    " 9600  baud calls : 1 \r\n"
    " 14400  baud calls : 0 \r\n"
    " 28800  baud calls : 0 \r\n"
    "Calls on Sunday : 1 \r\n"
    "Calls on Monday : 1 \r\n"
    "Calls on Tuesday : 0 \r\n"
    "Calls on Wednesday : 0 \r\n"
    "Calls on Thursday : 0 \r\n"
    "Calls on Friday : 0 \r\n"
    "Calls on Saturday : 0 \r\n"
    "12:00 to 1:00 AM : 0 \r\n"
    " 1:00 to 2:00 AM : 0 \r\n"
    " 2:00 to 3:00 AM : 0 \r\n"
    " 3:00 to 4:00 AM : 0 \r\n"
    " 4:00 to 5:00 AM : 0 \r\n"
    " 5:00 to 6:00 AM : 0 \r\n"
    " 6:00 to 7:00 AM : 0 \r\n"
    " 7:00 to 8:00 AM : 0 \r\n"
    " 8:00 to 9:00 AM : 0 \r\n"
    " 9:00 to 10:00 AM : 1 \r\n"
    "10:00 to 11:00 AM : 0 \r\n"
    "11:00 to 12:00 PM : 0 \r\n"
    "12:00 to 1:00 PM : 0 \r\n"
    " 1:00 to 2:00 PM : 0 \r\n"
    " 2:00 to 3:00 PM : 1 \r\n"
    " 3:00 to 4:00 PM : 0 \r\n"
    " 4:00 to 5:00 PM : 0 \r\n"
    " 5:00 to 6:00 PM : 0 \r\n"
    " 6:00 to 7:00 PM : 0 \r\n"
    " 7:00 to 8:00 PM : 0 \r\n"
    " 8:00 to 9:00 PM : 0 \r\n"
    " 9:00 to 10:00 PM : 0 \r\n"
    "10:00 to 11:00 PM : 0 \r\n"
    "11:00 to 12:00 AM : 0 \r\n";

// The summary line of each bulletin of those calls.
const std::pair<const char*, std::string> kSummaryLinesOfTwoCalls[] = {
    {"PLAIN.BBS", "\r\n     Harbour Light Time useage from: 2  Calls reflected in this log\r\n"},
    {"COLOUR.BBS",
     "\r\n\x1b[0;31m     Harbour Light\x1b[1;31m Time useage from:\x1b[0;33m 2 \x1b[1;31m Calls reflected in this "
     "log\r\n"},
};

// The crontab line as cron runs it: by /bin/sh -c, in an environment of
// SHELL and PATH alone (no locale, no HOME), from the root directory. A
// normal run mails nothing and writes the reports; a run that fails mails
// the one line that says why, and its status is the stop's.
TEST(NightlyJobTest, CrontabLineRunsAsCronRunsIt) {
  const std::string command = crontabCommand();
  EXPECT_EQ(command.find('%'), std::string::npos) << "cron would make a % a line end: " << command;

  struct {
    const char* what;
    std::string callerLogPath;
    int status;
    std::string errors;  // "{board}" stands for the board's directory
    std::string statistics;
  } const cases[] = {
      {"a board that runs", "CALLERS.LOG", 0, "", kStatisticsOfTwoCalls},
      {"a board whose caller log is missing", "NOSUCH.LOG", 53,
       "calloscn: caller log NOSUCH.LOG (item 2): no such file in {board} (stop 53)\n", ""},
  };
  for (const auto& c : cases) {
    ScratchDir board;
    Config config;
    config.callerLogPath = c.callerLogPath;
    board.write("CALLOSCN.CFG", config.text());
    board.write("CALLERS.LOG", kLog);
    const std::string line =
        replaceOnce(replaceOnce(command, kInstalledProgram, CALLOSCN_BINARY), "/srv/bbs", board.path());

    const ProgramRun run = runCommand({"/usr/bin/env", "-i", "SHELL=/bin/sh", "PATH=/usr/bin:/bin", "/bin/sh", "-c", line},
                                      {}, "/");
    EXPECT_EQ(run.status, c.status) << c.what << ": " << line << "\n" << run.errors;
    EXPECT_EQ(run.output, "") << c.what << ": nothing for cron to mail from standard output";
    std::string errors = c.errors;
    if (const std::size_t at = errors.find("{board}"); at != std::string::npos) errors.replace(at, 7, board.path());
    EXPECT_EQ(run.errors, errors) << c.what;
    EXPECT_EQ(board.exists("CALLOSCN.LOG"), !c.statistics.empty()) << c.what;
    EXPECT_EQ(board.read("CALLOSCN.LOG"), c.statistics) << c.what;
    for (const auto& [bulletin, summary] : kSummaryLinesOfTwoCalls) {
      EXPECT_EQ(board.read(bulletin).find(summary) != std::string::npos, c.status == 0) << c.what << ": " << bulletin;
    }
  }
}

std::string systemdAnalyze() {
  for (const char* path : {"/usr/bin/systemd-analyze", "/bin/systemd-analyze"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return "";
}

// The shipped service and timer, the template and the instance for
// /srv/bbs, pass systemd-analyze verify without a remark: every key known
// and well formed, the program at ExecStart there, the manual page that
// Documentation names found. The check sees a program that is missing,
// and a unit it accepts is first shown to pass, so that a tool that cannot
// work here skips the test rather than failing or passing it.
TEST(NightlyJobTest, SystemdUnitsPassVerify) {
  const std::string analyze = systemdAnalyze();
  if (analyze.empty()) GTEST_SKIP() << "systemd-analyze is not installed (bash scripts/ensure-packages systemd)";
  const std::vector<std::string> environment = {"PATH=/usr/bin:/bin"};

  ScratchDir probe;
  probe.write("probe.service", "[Unit]\nDescription=probe\n\n[Service]\nType=oneshot\nExecStart=/bin/true\n");
  const ProgramRun accepted = runCommand({analyze, "verify", "--man=no", probe / "probe.service"}, environment, "/");
  if (accepted.status != 0 || !accepted.output.empty() || !accepted.errors.empty()) {
    GTEST_SKIP() << "systemd-analyze cannot verify a unit here (status " << accepted.status << "): " << accepted.errors
                 << accepted.output;
  }

  // The manual page where man finds it, as installed.
  ScratchDir manuals;
  std::filesystem::create_directories(manuals / "man1");
  std::filesystem::copy_file(std::string(CALLOSCN_SOURCE_DIR) + "/man/calloscn.1", manuals / "man1/calloscn.1");

  const std::string service = readFile(kExamples + "calloscn@.service");
  const std::string timer = readFile(kExamples + "calloscn@.timer");
  struct {
    const char* what;
    std::string program;  // in the place of /usr/bin/calloscn
    int status;
    std::string remark;  // empty: none at all
  } const cases[] = {
      {"the program at ExecStart", CALLOSCN_BINARY, 0, ""},
      {"no program at ExecStart", probe / "calloscn", 1,
       "calloscn@i.service: Command " + probe / "calloscn" + " is not executable: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    ScratchDir units;
    units.write("calloscn@.service", replaceOnce(service, kInstalledProgram, c.program));
    units.write("calloscn@.timer", timer);
    const ProgramRun run = runCommand({analyze, "verify", units / "calloscn@.service", units / "calloscn@.timer",
                                       units / "calloscn@srv-bbs.service", units / "calloscn@srv-bbs.timer"},
                                      {"PATH=/usr/bin:/bin", "MANPATH=" + manuals.path()}, "/");
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.errors << run.output;
    EXPECT_EQ(run.output, "") << c.what;
    if (c.remark.empty()) {
      EXPECT_EQ(run.errors, "") << c.what;
    } else {
      EXPECT_NE(run.errors.find(c.remark), std::string::npos) << c.what << "\n" << run.errors;
    }
  }
}

}  // namespace
}  // namespace calloscn
