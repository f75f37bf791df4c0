// Report paths that lead through other users' directories and links, run
// through the whole program as root, as a nightly job runs it: a link that
// another user planted in any part of a path is not followed; a path in one
// other user's hands is written as that user, who then owns the reports and
// whom the kernel holds to their own rights; a path in the hands of more
// than one is not written. The other users plant their links themselves,
// through setpriv.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "support/board.h"

namespace calloscn {
namespace {

using testing::Config;
using testing::logLine;
using testing::ProgramRun;
using testing::RunConditions;
using testing::runProgramWith;
using testing::ScratchDir;

// "nobody", whose login group is "nogroup" (65534), a group naming no
// member; and a user and a group that the system has no name for.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
constexpr uid_t kOtherUser = 65533;
constexpr gid_t kOtherGroup = 65533;

const std::string kLog = logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400");
const std::string kSecret = "root's secret\n";

// CALLOSCN.LOG of that one call: at 2400 baud, on a Monday (25 December
// 1995), in the hour from 2 PM.
const std::string kStatistics =
    " 300  baud calls : 0 \r\n 2400  baud calls : 1 \r\n 9600  baud calls : 0 \r\n 14400  baud calls : 0 \r\n"
    " 28800  baud calls : 0 \r\n"
    "Calls on Sunday : 0 \r\nCalls on Monday : 1 \r\nCalls on Tuesday : 0 \r\nCalls on Wednesday : 0 \r\n"
    "Calls on Thursday : 0 \r\nCalls on Friday : 0 \r\nCalls on Saturday : 0 \r\n"
    "12:00 to 1:00 AM : 0 \r\n 1:00 to 2:00 AM : 0 \r\n 2:00 to 3:00 AM : 0 \r\n 3:00 to 4:00 AM : 0 \r\n"
    " 4:00 to 5:00 AM : 0 \r\n 5:00 to 6:00 AM : 0 \r\n 6:00 to 7:00 AM : 0 \r\n 7:00 to 8:00 AM : 0 \r\n"
    " 8:00 to 9:00 AM : 0 \r\n 9:00 to 10:00 AM : 0 \r\n10:00 to 11:00 AM : 0 \r\n11:00 to 12:00 PM : 0 \r\n"
    "12:00 to 1:00 PM : 0 \r\n 1:00 to 2:00 PM : 0 \r\n 2:00 to 3:00 PM : 1 \r\n 3:00 to 4:00 PM : 0 \r\n"
    " 4:00 to 5:00 PM : 0 \r\n 5:00 to 6:00 PM : 0 \r\n 6:00 to 7:00 PM : 0 \r\n 7:00 to 8:00 PM : 0 \r\n"
    " 8:00 to 9:00 PM : 0 \r\n 9:00 to 10:00 PM : 0 \r\n10:00 to 11:00 PM : 0 \r\n11:00 to 12:00 AM : 0 \r\n";
const std::string kSummary = "     Harbour Light Time useage from: 1  Calls reflected in this log\r\n";

// Runs a command as another user would run it: setpriv with that user's
// and group's ids and no supplementary groups.
void runAs(uid_t uid, gid_t gid, const std::vector<std::string>& command) {
  std::vector<std::string> words = {"setpriv", "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(gid),
                                    "--clear-groups", "--"};
  words.insert(words.end(), command.begin(), command.end());
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int wstatus = 0;
  ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
  std::string shown;
  for (const std::string& word : words) shown += word + " ";
  ASSERT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << shown << "failed: wait status " << wstatus;
}

void plantLink(uid_t uid, const std::string& target, const std::string& link) {
  runAs(uid, uid, {"ln", "-s", target, link});
}

struct Owner {
  uid_t uid;
  gid_t gid;
  bool operator==(const Owner&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Owner& owner) {
  return out << owner.uid << ":" << owner.gid;
}

std::optional<Owner> ownerOf(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return std::nullopt;
  return Owner{st.st_uid, st.st_gid};
}

void setOwner(const std::string& path, uid_t uid, gid_t gid) { ASSERT_EQ(lchown(path.c_str(), uid, gid), 0) << path; }
void setMode(const std::string& path, mode_t mode) { ASSERT_EQ(chmod(path.c_str(), mode), 0) << path; }

// A scratch tree that other users may pass through: the board in "board"
// (root's, 0755, holding CALLOSCN.CFG and CALLERS.LOG), and "rootonly", a
// directory only root may enter, holding root's "secret".
class Tree {
 public:
  Tree() {
    setMode(top_.path(), 0755);
    std::filesystem::create_directory(top_ / "rootonly");
    setMode(top_ / "rootonly", 0700);
    top_.write("rootonly/secret", kSecret);
    setMode(top_ / "rootonly/secret", 0600);
    std::filesystem::create_directory(top_ / "board");
    setMode(top_ / "board", 0755);
    top_.write("board/CALLERS.LOG", kLog);
  }

  const std::string& top() const { return top_.path(); }
  std::string operator/(const std::string& name) const { return top_ / name; }
  const ScratchDir& dir() const { return top_; }

  // "{top}" in an expected line stands for the tree's path.
  std::string withTop(std::string text) const {
    for (size_t at; (at = text.find("{top}")) != std::string::npos;) text.replace(at, 5, top());
    return text;
  }

  // root's secret and its directory as the tree began, apart from the
  // names a case adds there.
  void expectSecretKept(const std::string& what, const std::vector<std::string>& added = {}) const {
    EXPECT_EQ(top_.read("rootonly/secret"), kSecret) << what;
    EXPECT_EQ(ownerOf(top_ / "rootonly/secret"), (Owner{0, 0})) << what;
    std::vector<std::string> names = {"secret"};
    names.insert(names.end(), added.begin(), added.end());
    std::sort(names.begin(), names.end());
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(top_ / "rootonly"))
      found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, names) << what << ": nothing else in the root-only directory";
  }

 private:
  ScratchDir top_;
};

ProgramRun runBoard(const Tree& tree, const Config& config, const std::vector<std::string>& args) {
  tree.dir().write("board/CALLOSCN.CFG", config.text());
  RunConditions conditions;
  conditions.args = args;
  conditions.hangGuardSeconds = 120;
  return runProgramWith(tree / "board", conditions);
}

Config bulletinsInBulls() {
  Config config;
  config.plainBulletinPath = "BULLS\\STATPLN.BBS";
  config.colourBulletinPath = "BULLS\\STATCLR.BBS";
  return config;
}

// ---------------------------------------------------------------------------
// fs.protected_symlinks: with 1, the kernel itself refuses to follow such
// links; with 0 only the program's own rule stands in their way.

constexpr const char* kProtectedSymlinks = "/proc/sys/fs/protected_symlinks";

std::optional<std::string> protectedSymlinks() {
  std::ifstream in(kProtectedSymlinks);
  std::string value;
  if (!(in >> value)) return std::nullopt;
  return value;
}

bool setProtectedSymlinks(const std::string& value) {
  {
    std::ofstream out(kProtectedSymlinks);
    out << value << "\n";
    out.flush();
    if (!out) return false;
  }
  return protectedSymlinks() == value;
}

// Sets fs.protected_symlinks for as long as it lives, and puts it back;
// "" leaves it as it is.
class KernelLinkRule {
 public:
  explicit KernelLinkRule(const std::string& value) : before_(protectedSymlinks()) {
    holds_ = before_ && (value.empty() || value == *before_ || setProtectedSymlinks(value));
    changed_ = holds_ && !value.empty() && value != *before_;
  }
  ~KernelLinkRule() {
    if (changed_) {
      EXPECT_TRUE(setProtectedSymlinks(*before_)) << "fs.protected_symlinks not restored";
    }
  }
  KernelLinkRule(const KernelLinkRule&) = delete;
  KernelLinkRule& operator=(const KernelLinkRule&) = delete;

  bool holds() const { return holds_; }
  std::string before() const { return before_.value_or("(unreadable)"); }

 private:
  std::optional<std::string> before_;
  bool holds_ = false;
  bool changed_ = false;
};

struct PlantedCase {
  const char* what;
  std::function<void(const Tree&, Config&, std::vector<std::string>& args)> arrange;
  std::string errors;
  std::string link;  // the planted link, which stays as it was
  std::vector<std::string> reports;  // the board's reports written before the run ended
};

// A link that another user planted in a sticky directory anyone may write
// (and a link in a directory that anyone may write without the sticky
// bit) is not followed, wherever it stands on the path: the bulletins,
// CALLOSCN.LOG, --png and --json. Nothing reaches the root-only directory
// the link points at.
TEST(ReportPathOwnersTest, APlantedLinkInAnyPartOfAReportsPathIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "planting another user's links and running as root needs root";
  const std::vector<PlantedCase> cases = {
      {"BULLS, a link to a root-only directory that nobody planted in the sticky board directory",
       [](const Tree& t, Config& config, std::vector<std::string>&) {
         setMode(t / "board", 01777);
         plantLink(kNobody, t / "rootonly", t / "board/BULLS");
         config = bulletinsInBulls();
       },
       "calloscn: BULLS\\STATPLN.BBS (item 4): {top}/board/BULLS is a link of nobody (uid 65534) in a sticky "
       "directory anyone may write; it is not followed (run error 75); CALLOSCN.LOG was replaced, both bulletins "
       "kept\n",
       "board/BULLS",
       {"CALLOSCN.LOG"}},
      {"CALLOSCN.LOG, a link to root's secret that nobody planted in the sticky board directory",
       [](const Tree& t, Config&, std::vector<std::string>&) {
         setMode(t / "board", 01777);
         plantLink(kNobody, t / "rootonly/secret", t / "board/CALLOSCN.LOG");
       },
       "calloscn: CALLOSCN.LOG: {top}/board/CALLOSCN.LOG is a link of nobody (uid 65534) in a sticky directory "
       "anyone may write; it is not followed (run error 75); no report was replaced\n",
       "board/CALLOSCN.LOG",
       {}},
      {"--png naming a link to a root-only directory that nobody planted in a sticky shared directory",
       [](const Tree& t, Config&, std::vector<std::string>& args) {
         std::filesystem::create_directory(t / "pub");
         setMode(t / "pub", 01777);
         plantLink(kNobody, t / "rootonly", t / "pub/pics");
         args = {"--png", t / "pub/pics"};
       },
       "calloscn: --png {top}/pub/pics: {top}/pub/pics is a link of nobody (uid 65534) in a sticky directory "
       "anyone may write; it is not followed (run error 75); no report was replaced\n",
       "pub/pics",
       {}},
      {"--json through such a link, a directory part of its path",
       [](const Tree& t, Config&, std::vector<std::string>& args) {
         std::filesystem::create_directory(t / "pub");
         setMode(t / "pub", 01777);
         plantLink(kNobody, t / "rootonly", t / "pub/data");
         args = {"--json", t / "pub/data/tallies.json"};
       },
       "calloscn: --json {top}/pub/data/tallies.json: {top}/pub/data is a link of nobody (uid 65534) in a sticky "
       "directory anyone may write; it is not followed (run error 75); no report was replaced\n",
       "pub/data",
       {}},
      {"--png whose picture is a link to root's secret that nobody planted in the sticky directory of --png",
       [](const Tree& t, Config&, std::vector<std::string>& args) {
         std::filesystem::create_directory(t / "pub");
         setMode(t / "pub", 01777);
         plantLink(kNobody, t / "rootonly/secret", t / "pub/PLAIN.png");
         args = {"--png", t / "pub"};
       },
       "calloscn: --png {top}/pub: {top}/pub/PLAIN.png is a link of nobody (uid 65534) in a sticky directory "
       "anyone may write; it is not followed (run error 75); no report was replaced\n",
       "pub/PLAIN.png",
       {}},
      // The kernel follows this link whatever its setting: no sticky bit.
      {"--png naming a link that nobody planted in a directory anyone may write, without the sticky bit",
       [](const Tree& t, Config&, std::vector<std::string>& args) {
         std::filesystem::create_directory(t / "pub");
         setMode(t / "pub", 0777);
         plantLink(kNobody, t / "rootonly", t / "pub/pics");
         args = {"--png", t / "pub/pics"};
       },
       "calloscn: --png {top}/pub/pics: not written, as anyone may write {top}/pub on its path (run error 75); no "
       "report was replaced\n",
       "pub/pics",
       {}},
  };
  // The program finds the planted link whether the kernel refuses to
  // follow it too or not, and says the same: each case runs with the
  // kernel's rule off and on where the test may set it, else as the
  // machine has it.
  int settingsRun = 0;
  for (const char* setting : {"0", "1", ""}) {
    if (*setting == '\0' && settingsRun > 0) break;
    const KernelLinkRule rule(setting);
    if (!rule.holds()) {
      std::cout << "fs.protected_symlinks cannot be set to " << setting << " here (it is " << rule.before()
                << ")\n";
      continue;
    }
    ++settingsRun;
    SCOPED_TRACE(std::string("fs.protected_symlinks ") + (*setting ? setting : rule.before()));
    for (const PlantedCase& c : cases) {
      Tree tree;
      Config config;
      std::vector<std::string> args;
      c.arrange(tree, config, args);
      const std::filesystem::path linkTarget = std::filesystem::read_symlink(tree / c.link);
      const ProgramRun run = runBoard(tree, config, args);
      EXPECT_EQ(run.status, 75) << c.what << "\n" << run.output;
      EXPECT_EQ(run.errors, tree.withTop(c.errors)) << c.what;
      EXPECT_TRUE(testing::showsLine(run, "Path/File access error in line No line number in module CALLOSCN at address 0003:0010"))
          << c.what << "\n" << run.output;
      tree.expectSecretKept(c.what);
      EXPECT_TRUE(std::filesystem::is_symlink(tree / c.link)) << c.what;
      EXPECT_EQ(std::filesystem::read_symlink(tree / c.link), linkTarget) << c.what;
      EXPECT_EQ(ownerOf(tree / c.link), (Owner{kNobody, kNogroup})) << c.what;
      for (const char* report : {"CALLOSCN.LOG", "PLAIN.BBS", "COLOUR.BBS"}) {
        const bool written = std::find(c.reports.begin(), c.reports.end(), report) != c.reports.end();
        const std::string path = tree / ("board/" + std::string(report));
        EXPECT_EQ(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)), written)
            << c.what << ": " << report;
      }
      EXPECT_EQ(testing::temporaryFiles(tree.dir()), std::vector<std::string>{}) << c.what;
    }
  }
}

// The case of its own for a machine on which the tests cannot set the
// kernel's rule: the test above then runs under the machine's setting only.
TEST(ReportPathOwnersTest, TheKernelsRuleOnLinksCanBeTurnedOffForTheseTests) {
  if (geteuid() != 0) GTEST_SKIP() << "setting fs.protected_symlinks needs root";
  const std::optional<std::string> now = protectedSymlinks();
  ASSERT_TRUE(now) << kProtectedSymlinks << " cannot be read";
  if (access(kProtectedSymlinks, W_OK) != 0)
    GTEST_SKIP() << "fs.protected_symlinks (" << *now << ") cannot be set here: the planted-link cases run "
                 << "under this setting only";
}

// ---------------------------------------------------------------------------
// A path that another user or group controls.

struct OwnersCase {
  const char* what;
  std::function<void(const Tree&, Config&, std::vector<std::string>& args)> arrange;
  int status;
  std::string errors;
  // Files of the tree with the owner the run left them: each report the run
  // wrote, as whom it was written.
  std::vector<std::pair<std::string, Owner>> owners;
  std::vector<std::string> missing;          // files the run did not write
  std::vector<std::string> addedToRootOnly;  // names that a case puts in the root-only directory
};

void giveBoard(const Tree& t, uid_t uid, gid_t gid, mode_t mode) {
  setOwner(t / "board", uid, gid);
  setMode(t / "board", mode);
  setOwner(t / "board/CALLERS.LOG", uid, gid);
}

// Where one other user (or one group) controls a report's path, the root
// run writes it as them: the common set-up of a board directory that the
// BBS's user owns works, and the reports become that user's; a link they
// planted to root's secret gets no further than they could get themselves.
// Where two control it, or anyone may, the report is not written. A
// sysop's own link in root's directory works as before, as root.
TEST(ReportPathOwnersTest, ARootRunWritesAsTheOneUserWhoControlsAReportsPath) {
  if (geteuid() != 0) GTEST_SKIP() << "handing directories to other users and running as root needs root";
  const Owner nobody{kNobody, kNogroup};
  const Owner root{0, 0};
  const std::vector<OwnersCase> cases = {
      {"the board directory owned by the BBS's user, with the reports of an earlier run as root",
       [](const Tree& t, Config&, std::vector<std::string>&) {
         giveBoard(t, kNobody, kNogroup, 0755);
         for (const char* report : {"CALLOSCN.LOG", "PLAIN.BBS", "COLOUR.BBS"}) {
           t.dir().write("board/" + std::string(report), "an earlier run's report\r\n");
           setMode(t / ("board/" + std::string(report)), 0644);
         }
       },
       0,
       "",
       {{"board/CALLOSCN.LOG", nobody}, {"board/PLAIN.BBS", nobody}, {"board/COLOUR.BBS", nobody}},
       {},
       {}},
      {"BULLS/STATPLN.BBS, a link to root's secret that the BBS's user planted in the board directory they own",
       [](const Tree& t, Config& config, std::vector<std::string>&) {
         giveBoard(t, kNobody, kNogroup, 0755);
         runAs(kNobody, kNogroup, {"mkdir", t / "board/BULLS"});
         plantLink(kNobody, t / "rootonly/secret", t / "board/BULLS/STATPLN.BBS");
         config = bulletinsInBulls();
       },
       75,
       "calloscn: BULLS\\STATPLN.BBS (item 4): written as nobody (uid 65534), who controls its path: permission "
       "denied (run error 75); CALLOSCN.LOG was replaced, both bulletins kept\n",
       {{"board/CALLOSCN.LOG", nobody}, {"board/BULLS/STATPLN.BBS", nobody}},
       {"board/BULLS/STATCLR.BBS"},
       {}},
      {"a board directory 2775 root:GROUP",
       [](const Tree& t, Config&, std::vector<std::string>&) { giveBoard(t, 0, kOtherGroup, 02775); },
       0,
       "",
       {{"board/CALLOSCN.LOG", {kNobody, kOtherGroup}},
        {"board/PLAIN.BBS", {kNobody, kOtherGroup}},
        {"board/COLOUR.BBS", {kNobody, kOtherGroup}}},
       {},
       {}},
      {"BULLS/STATPLN.BBS, a link to root's secret that a member of GROUP planted in a 2775 root:GROUP board",
       [](const Tree& t, Config& config, std::vector<std::string>&) {
         giveBoard(t, 0, kOtherGroup, 02775);
         std::filesystem::create_directory(t / "board/BULLS");
         setOwner(t / "board/BULLS", 0, kOtherGroup);
         setMode(t / "board/BULLS", 02775);
         runAs(kNobody, kOtherGroup, {"ln", "-s", t / "rootonly/secret", t / "board/BULLS/STATPLN.BBS"});
         config = bulletinsInBulls();
       },
       75,
       "calloscn: BULLS\\STATPLN.BBS (item 4): not written, as more than one user controls its path: nobody (uid "
       "65534) owns the link {top}/board/BULLS/STATPLN.BBS, gid 65533 may write {top}/board (run error 75); "
       "CALLOSCN.LOG was replaced, both bulletins kept\n",
       {{"board/CALLOSCN.LOG", {kNobody, kOtherGroup}}, {"board/BULLS/STATPLN.BBS", {kNobody, kOtherGroup}}},
       {"board/BULLS/STATCLR.BBS"},
       {}},
      {"the BBS user's board directory that their own group may write too",
       [](const Tree& t, Config&, std::vector<std::string>&) { giveBoard(t, kNobody, kNogroup, 0775); },
       0,
       "",
       {{"board/CALLOSCN.LOG", nobody}, {"board/PLAIN.BBS", nobody}, {"board/COLOUR.BBS", nobody}},
       {},
       {}},
      {"a link of the BBS user's in their board directory, to a file of theirs elsewhere",
       [](const Tree& t, Config&, std::vector<std::string>&) {
         giveBoard(t, kNobody, kNogroup, 0755);
         std::filesystem::create_directory(t / "www");
         setOwner(t / "www", kNobody, kNogroup);
         plantLink(kNobody, t / "www/plain.txt", t / "board/PLAIN.BBS");
       },
       0,
       "",
       {{"board/CALLOSCN.LOG", nobody}, {"board/PLAIN.BBS", nobody}, {"www/plain.txt", nobody}},
       {},
       {}},
      {"the sysop's own link in root's board directory, to a file in root's own directory",
       [](const Tree& t, Config&, std::vector<std::string>&) {
         std::filesystem::create_symlink(t / "rootonly/plain.bbs", t / "board/PLAIN.BBS");
       },
       0,
       "",
       {{"board/CALLOSCN.LOG", root}, {"board/PLAIN.BBS", root}, {"rootonly/plain.bbs", root}},
       {},
       {"plain.bbs"}},
      {"--json into another user's directory, beside reports in root's board directory",
       [](const Tree& t, Config&, std::vector<std::string>& args) {
         std::filesystem::create_directory(t / "data");
         setOwner(t / "data", kOtherUser, kOtherGroup);
         args = {"--json", t / "data/tallies.json"};
       },
       0,
       "",
       {{"board/CALLOSCN.LOG", root}, {"board/PLAIN.BBS", root}, {"data/tallies.json", {kOtherUser, kNogroup}}},
       {},
       {}},
      {"BULLS owned by a second user in the board directory of the BBS's user",
       [](const Tree& t, Config& config, std::vector<std::string>&) {
         giveBoard(t, kNobody, kNogroup, 0755);
         std::filesystem::create_directory(t / "board/BULLS");
         setOwner(t / "board/BULLS", kOtherUser, kOtherGroup);
         config = bulletinsInBulls();
       },
       75,
       "calloscn: BULLS\\STATPLN.BBS (item 4): not written, as more than one user controls its path: nobody (uid "
       "65534) owns {top}/board, uid 65533 owns {top}/board/BULLS (run error 75); CALLOSCN.LOG was replaced, both "
       "bulletins kept\n",
       {{"board/CALLOSCN.LOG", nobody}},
       {"board/BULLS/STATPLN.BBS", "board/BULLS/STATCLR.BBS"},
       {}},
      {"the BBS user's board directory that another group may write",
       [](const Tree& t, Config&, std::vector<std::string>&) { giveBoard(t, kNobody, kOtherGroup, 0775); },
       75,
       "calloscn: CALLOSCN.LOG: not written, as more than one user controls its path: nobody (uid 65534) owns "
       "{top}/board, gid 65533 may write {top}/board (run error 75); no report was replaced\n",
       {},
       {"board/CALLOSCN.LOG", "board/PLAIN.BBS", "board/COLOUR.BBS"},
       {}},
      {"a board directory anyone may write, without the sticky bit",
       [](const Tree& t, Config&, std::vector<std::string>&) { setMode(t / "board", 0777); },
       75,
       "calloscn: CALLOSCN.LOG: not written, as anyone may write {top}/board on its path (run error 75); no report "
       "was replaced\n",
       {},
       {"board/CALLOSCN.LOG", "board/PLAIN.BBS", "board/COLOUR.BBS"},
       {}},
      {"the BBS user's board directory, which they may not write themselves",
       [](const Tree& t, Config&, std::vector<std::string>&) { giveBoard(t, kNobody, kNogroup, 0555); },
       75,
       "calloscn: CALLOSCN.LOG: written as nobody (uid 65534), who controls its path: permission denied (run error "
       "75); no report was replaced\n",
       {},
       {"board/CALLOSCN.LOG", "board/PLAIN.BBS", "board/COLOUR.BBS"},
       {}},
  };
  for (const OwnersCase& c : cases) {
    Tree tree;
    Config config;
    std::vector<std::string> args;
    c.arrange(tree, config, args);
    const ProgramRun run = runBoard(tree, config, args);
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.output;
    EXPECT_EQ(run.errors, tree.withTop(c.errors)) << c.what;
    for (const auto& [name, owner] : c.owners) {
      EXPECT_EQ(ownerOf(tree / name), owner) << c.what << ": " << name;
      if (name.ends_with("CALLOSCN.LOG")) {
        EXPECT_EQ(tree.dir().read(name), kStatistics) << c.what;
      }
    }
    for (const std::string& name : c.missing) EXPECT_FALSE(tree.dir().exists(name)) << c.what << ": " << name;
    if (c.status == 0) {
      // The plain bulletin, where it is written, through any link.
      EXPECT_NE(tree.dir().read(c.owners[1].first).find(kSummary), std::string::npos) << c.what;
    }
    tree.expectSecretKept(c.what, c.addedToRootOnly);
    EXPECT_EQ(testing::temporaryFiles(tree.dir()), std::vector<std::string>{}) << c.what;
  }
}

}  // namespace
}  // namespace calloscn
