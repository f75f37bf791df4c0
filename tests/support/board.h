#pragma once
// Test support: scratch board directories and running the program in them.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto& e : std::filesystem::recursive_directory_iterator(path_))
      all.push_back(std::filesystem::relative(e.path(), path_).string());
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
};

// Runs the calloscn executable in dir with standard input from /dev/null
// and standard output and error captured (so neither is a terminal).
inline ProgramRun runProgram(const std::string& dir, const std::vector<std::string>& args = {}) {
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
    setenv("LC_ALL", "C.UTF-8", 1);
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

}  // namespace calloscn::testing
