#pragma once
// Test support: scratch board directories and running the program in them.

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/current_directory.h"

namespace calloscn::testing {

// A scratch directory, removed with everything in it at the end of the test.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "calloscn-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  void write(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(*this / name).parent_path());
    std::ofstream out(*this / name, std::ios::binary);
    out << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(*this / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(*this / name); }
  // Every name in the directory tree, for "nothing else was written" checks.
  // Every name below the directory; a link is a name, never followed (the
  // kernel may refuse to follow it, and its target is not the board's).
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    std::vector<std::filesystem::path> directories{path_};
    while (!directories.empty()) {
      const std::filesystem::path directory = directories.back();
      directories.pop_back();
      for (const auto& e : std::filesystem::directory_iterator(directory)) {
        all.push_back(e.path().lexically_relative(path_).string());
        if (!e.is_symlink() && e.is_directory()) directories.push_back(e.path());
      }
    }
    std::sort(all.begin(), all.end());
    return all;
  }

 private:
  std::string path_;
};

struct ProgramRun {
  int status = -1;       // exit status, or 128 + signal
  std::string output;    // everything written to standard output
  std::string errors;    // everything written to standard error
  long maxResidentKb = 0;  // peak resident memory (runProgramWith only)
};

// Every file of the board with its bytes, a link as "-> target", anything
// else as "(directory)": the board as a test compares it before and after
// a run.
inline std::map<std::string, std::string> boardFiles(const ScratchDir& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : dir.names()) {
    const std::filesystem::path path = dir / name;
    if (std::filesystem::is_symlink(path)) {
      files[name] = "-> " + std::filesystem::read_symlink(path).string();
    } else if (std::filesystem::is_regular_file(path)) {
      files[name] = dir.read(name);
    } else {
      files[name] = "(directory)";
    }
  }
  return files;
}

// Removes every locale variable (LANG, LANGUAGE, LC_ALL and the other
// LC_ ones) from the environment, as cron and `env -i` start a job: the
// program then runs in the C locale, whose character set is ASCII.
inline void clearLocaleEnvironment() {
  std::vector<std::string> names;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    const std::string name = variable.substr(0, variable.find('='));
    if (name == "LANG" || name == "LANGUAGE" || name.rfind("LC_", 0) == 0) names.push_back(name);
  }
  for (const std::string& name : names) unsetenv(name.c_str());
}

// Runs the calloscn executable in dir with standard input from /dev/null
// and standard output and error captured (so neither is a terminal). The
// run's LC_ALL is locale; an empty locale runs it with no locale variable
// at all.
inline ProgramRun runProgram(const std::string& dir, const std::vector<std::string>& args = {},
                             const std::string& locale = "C.UTF-8") {
  char outName[] = "/tmp/calloscn-out-XXXXXX";
  char errName[] = "/tmp/calloscn-err-XXXXXX";
  const int out = mkstemp(outName);
  const int err = mkstemp(errName);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    std::string program = CALLOSCN_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (locale.empty()) {
      clearLocaleEnvironment();
    } else {
      setenv("LC_ALL", locale.c_str(), 1);
    }
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  ProgramRun run;
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  auto slurp = [](int fd) {
    std::string s;
    lseek(fd, 0, SEEK_SET);
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
    close(fd);
    return s;
  };
  run.output = slurp(out);
  run.errors = slurp(err);
  unlink(outName);
  unlink(errName);
  return run;
}

// In a forked child: becomes the calloscn executable in dir, with standard
// input from /dev/null, standard output and error on the given descriptors
// and the given arguments. A run still going after two minutes ends by
// SIGALRM (status 128 + 14), so that a test fails instead of hanging.
// Status 126: dir could not be entered; 127: the program could not be
// started.
[[noreturn]] inline void execProgram(const std::string& dir, int out, int err,
                                     const std::vector<std::string>& args = {}) {
  std::string program = CALLOSCN_BINARY;
  if (chdir(dir.c_str()) != 0) _exit(126);
  const int in = open("/dev/null", O_RDONLY);
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  std::vector<std::string> copies = args;
  std::vector<char*> argv{program.data()};
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  setenv("LC_ALL", "C.UTF-8", 1);
  alarm(120);
  execv(program.c_str(), argv.data());
  _exit(127);
}

// Starts the calloscn executable in dir as execProgram does, and returns at
// once with its process id; the caller waits for it.
inline pid_t startProgram(const std::string& dir, int out, int err) {
  const pid_t pid = fork();
  if (pid == 0) execProgram(dir, out, err);
  return pid;
}

// Reads a child's standard output and error from the two pipes into run
// until both close, whichever the child fills first, and closes them.
inline void readOutputs(int out, int err, ProgramRun& run) {
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  std::string* sinks[2] = {&run.output, &run.errors};
  for (int openPipes = 2; openPipes > 0;) {
    if (poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[65536];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --openPipes;
      }
    }
  }
}

// How runProgramWith starts the program.
struct RunConditions {
  // Run as user and group 65534 ("nobody") when the tests run as root, so
  // that file permissions apply; as the current user otherwise.
  bool unprivileged = false;
  // Resource limits set in the child before the program starts, soft and
  // hard alike (RLIMIT_FSIZE for a full disk, RLIMIT_CPU against a hang).
  std::vector<std::pair<int, rlim_t>> limits;
  // When not 0, a run still going after this many seconds is ended by
  // SIGALRM (status 128 + 14): a guard against a run that blocks, so that
  // the test fails instead of hanging.
  unsigned hangGuardSeconds = 0;
  // Run in the child last, just before the program starts: a umask, files
  // whose names hold the program's process id, another standard output.
  std::function<void()> beforeStart;
  // The program's arguments.
  std::vector<std::string> args;
  // A command that starts the program, with its own arguments, written in
  // front of the program's path (looked up in PATH): faketime and the
  // moment that the program's clock is to start from.
  std::vector<std::string> launcher;
};

inline constexpr uid_t kUnprivilegedId = 65534;

// Takes away root's privileges in a forked child; true when the process
// runs as an ordinary user afterwards (or did already).
inline bool dropPrivileges() {
  if (geteuid() != 0) return true;
  return setgroups(0, nullptr) == 0 && setresgid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) == 0 &&
         setresuid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) == 0 && geteuid() == kUnprivilegedId;
}

// Whether a child can run the program without privileges here: a container
// may forbid changing the user, and the build may lie in a directory that
// other users cannot enter. Tests that need permissions to apply skip
// otherwise.
inline bool canRunUnprivileged() {
  const pid_t pid = fork();
  if (pid == 0) _exit(dropPrivileges() && access(CALLOSCN_BINARY, X_OK) == 0 ? 0 : 1);
  int wstatus = 0;
  if (pid < 0 || waitpid(pid, &wstatus, 0) != pid) return false;
  return WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0;
}

// Hands a file or directory made by the test to the user that an
// unprivileged run uses, so that its permission bits are the ones that count.
inline void giveToRunUser(const std::string& path) {
  if (geteuid() == 0 && chown(path.c_str(), kUnprivilegedId, kUnprivilegedId) != 0) std::abort();
}

// Runs the calloscn executable in dir like runProgram, under the given
// conditions. Standard output and error are pipes here, so a file-size
// limit cannot cut what the program shows; the peak memory comes from the
// kernel's account of the child. Status 126 means the child could not set
// up its conditions.
inline ProgramRun runProgramWith(const std::string& dir, const RunConditions& conditions) {
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) std::abort();
  std::string program = CALLOSCN_BINARY;
  const pid_t pid = fork();
  if (pid == 0) {
    for (const auto& [resource, value] : conditions.limits) {
      const rlimit limit{value, value};
      if (setrlimit(resource, &limit) != 0) _exit(126);
    }
    if (conditions.unprivileged && !dropPrivileges()) _exit(126);
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    std::vector<std::string> copies = conditions.launcher;
    copies.push_back(program);
    copies.insert(copies.end(), conditions.args.begin(), conditions.args.end());
    std::vector<char*> argv;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    setenv("LC_ALL", "C.UTF-8", 1);
    if (conditions.hangGuardSeconds != 0) alarm(conditions.hangGuardSeconds);
    if (conditions.beforeStart) conditions.beforeStart();
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  ProgramRun run;
  readOutputs(out[0], err[0], run);
  int wstatus = 0;
  rusage usage{};
  wait4(pid, &wstatus, 0, &usage);
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  run.maxResidentKb = usage.ru_maxrss;
  return run;
}

// The 24 items of a configuration file, one per CR LF line.
struct Config {
  std::string bbsName = "Harbour Light";
  std::string callerLogPath = "CALLERS.LOG";
  std::string nodeCount = "4";
  std::string plainBulletinPath = "PLAIN.BBS";
  std::string colourBulletinPath = "COLOUR.BBS";
  std::string leadInChoice = "5";
  std::string closingChoice = "0";
  std::vector<std::string> baudRates = {"300", "2400", "9600", "14400", "0", "28800", "0", "0"};
  std::vector<std::string> colourChoices = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};

  std::string text() const {
    std::string s;
    auto line = [&s](const std::string& item) { s += item + "\r\n"; };
    line(bbsName);
    line(callerLogPath);
    line(nodeCount);
    line(plainBulletinPath);
    line(colourBulletinPath);
    line(leadInChoice);
    line(closingChoice);
    for (const auto& r : baudRates) line(r);
    for (const auto& c : colourChoices) line(c);
    return s;
  }
};

// One caller-log line in the host's layout, CR LF at the end.
inline std::string logLine(const std::string& name, const std::string& hour, const std::string& date,
                           const std::string& node, const std::string& speed) {
  return name + " called at " + hour + ":15:00 on " + date + " using Node " + node + " @ " + speed + " baud\r\n";
}

// The rows of the final screen as the program writes them without a
// terminal: one line per row.
inline std::vector<std::string> screenLines(const std::string& output) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(output);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The screen rows with every row of 80 characters joined to the row after
// it, so that a line the console wrapped at column 80 reads as one.
inline std::vector<std::string> unwrappedLines(const std::string& output) {
  std::vector<std::string> lines;
  bool continues = false;
  for (const std::string& row : screenLines(output)) {
    if (continues) {
      lines.back() += row;
    } else {
      lines.push_back(row);
    }
    continues = row.size() == 80;
  }
  return lines;
}

// Whether the screen shows that line, a line wrapped at column 80 read as
// one: how a failure report is checked ("<message> in line No line number
// in module CALLOSCN at address SSSS:OOOO", the site as its two 16-bit
// halves in upper-case hexadecimal).
inline bool showsLine(const ProgramRun& run, const std::string& line) {
  const std::vector<std::string> lines = unwrappedLines(run.output);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The names of temporary report files left anywhere in dir.
inline std::vector<std::string> temporaryFiles(const ScratchDir& dir) {
  std::vector<std::string> left;
  for (const std::string& name : dir.names()) {
    if (name.find(".calloscn-") != std::string::npos) left.push_back(name);
  }
  return left;
}

}  // namespace calloscn::testing
