// The files of --json and --png checked once CALLOSCN.CFG is read, run
// through the whole program: none may be written over the caller log or
// CALLOSCN.CFG (run error 55), nor over a report or another of them
// (refused with status 2); each such run names both files and leaves
// every file as it was.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "console/console.h"
#include "runctl/extra_outputs.h"
#include "runctl/failure_note.h"
#include "runctl/run_steps.h"
#include "runctl/settings.h"
#include "support/board.h"
#include "support/current_directory.h"
#include "system/run_error.h"
#include "text/cp437.h"

namespace calloscn {
namespace {

using testing::Config;
using testing::logLine;
using testing::ProgramRun;
using testing::runProgram;
using testing::ScratchDir;
using testing::showsLine;

const std::string kLog = logLine("JOHN SMITH", "14", "12-25-95", " 1", "  2400") +
                         logLine("SMITH, MARY", "09", "01-01-95", " 2", "  9600");

// Every file of the board but the lock file, which every run makes empty
// and keeps.
std::map<std::string, std::string> snapshot(const ScratchDir& dir) {
  std::map<std::string, std::string> files = testing::boardFiles(dir);
  // Some cases below put a lock file on the board themselves. It is dropped from the snapshots
  // before and after alike, so its bytes are not compared.
  files.erase("CALLOSCN.LCK");
  return files;
}

std::string withBoard(std::string text, const std::string& board) {
  // Replaces every mark, searching from the start each time; 7 is the length of "{board}". The
  // loop ends only because a board's path does not itself contain the mark.
  for (std::size_t at; (at = text.find("{board}")) != std::string::npos;) text.replace(at, 7, board);
  return text;
}

// A board that has run before: its reports are there, and a directory for
// pictures.
Config boardConfig() {
  // The paths are DOS paths as CALLOSCN.CFG holds them: BULLS\STATPLN.BBS is the file
  // BULLS/STATPLN.BBS on disk. Messages quote a report's path in the DOS form, so the expected
  // lines do too.
  Config config;
  config.plainBulletinPath = "BULLS\\STATPLN.BBS";
  config.colourBulletinPath = "BULLS\\STATCLR.BBS";
  return config;
}

// Each report gets text of its own, so a snapshot taken after the run shows one report written
// over another as well as one replaced by new output.
void writeBoard(const ScratchDir& dir, const Config& config) {
  dir.write("CALLOSCN.CFG", config.text());
  dir.write("CALLERS.LOG", kLog);
  dir.write("CALLOSCN.LOG", "last night's statistics\r\n");
  dir.write("BULLS/STATPLN.BBS", "last night's plain bulletin\r\n");
  dir.write("BULLS/STATCLR.BBS", "last night's colour bulletin\r\n");
  std::filesystem::create_directory(dir / "pics");
}

// One row of the tables below: a label for the trace, the change that brings about the clash, and
// the exact line expected on standard error.
struct CheckCase {
  const char* what;
  // Changes the board and gives the command line.
  std::function<std::vector<std::string>(Config&, const ScratchDir&)> arrange;
  std::string errors;  // "{board}" stands for the board's directory
};

// Runs each case on a board of its own: the status, the line on standard
// error, the screen, and every file as it was.
void runRefusedCases(const std::vector<CheckCase>& cases, int status) {
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    Config config = boardConfig();
    writeBoard(dir, config);
    // The board is written first so that arrange can link, rename or add to files that are there.
    // Since it may also change config, CALLOSCN.CFG is written again afterwards.
    const std::vector<std::string> args = c.arrange(config, dir);
    dir.write("CALLOSCN.CFG", config.text());
    // Taken after arrange, so the links and renamed files it made count among those that must stay
    // as they are.
    const auto before = snapshot(dir);
    const ProgramRun run = runProgram(dir.path(), args);
    EXPECT_EQ(run.status, status) << run.output;
    EXPECT_EQ(run.errors, withBoard(c.errors, dir.path()));
    // Status 2 is a refusal with nothing on the screen, while run error 55 still shows its failure
    // report there, so the two kinds are checked differently.
    if (status == 2) {
      EXPECT_EQ(run.output, "") << "nothing is shown";
    } else {
      EXPECT_TRUE(showsLine(run, "File already open in line No line number in module CALLOSCN at address 0003:0010"))
          << run.output;
    }
    EXPECT_EQ(snapshot(dir), before) << "every file stays as it was";
  }
}

// A lambda without a declared return type cannot return a bare braced list. This gives the lambdas
// in the tables a vector to return.
std::vector<std::string> args(std::initializer_list<std::string> list) { return list; }

// The clash has to be found however the path is spelled: as given, in another letter case, as an
// absolute DOS path, or through a link. "found as" appears where the letter case on disk differs
// from that typed. In PICS/statpln.PNG only the directory exists, so it becomes pics while the
// file name stays as typed.
TEST(OutputChecksTest, AnOutputOverAReportOrAnotherOutputIsRefused) {
  runRefusedCases(
      {
          {"--json over the plain bulletin",
           [](Config&, const ScratchDir&) { return args({"--json", "BULLS/STATPLN.BBS"}); },
           "calloscn: --json BULLS/STATPLN.BBS would replace the plain bulletin BULLS\\STATPLN.BBS (item 4); "
           "nothing was written\n"},
          {"--json over the statistics log, in lower case",
           [](Config&, const ScratchDir&) { return args({"--json", "calloscn.log"}); },
           "calloscn: --json calloscn.log (found as CALLOSCN.LOG) would replace the statistics log CALLOSCN.LOG; "
           "nothing was written\n"},
          {"--json over the statistics log, an absolute DOS path",
           [](Config&, const ScratchDir& d) { return args({"--json", "C:" + d.path() + "\\CALLOSCN.LOG"}); },
           "calloscn: --json C:{board}\\CALLOSCN.LOG would replace the statistics log CALLOSCN.LOG; nothing was "
           "written\n"},
          {"--json through a link to the colour bulletin",
           [](Config&, const ScratchDir& d) {
             // The link's target is relative to the link's own directory, the board, so it leads
             // to the colour bulletin written there.
             std::filesystem::create_symlink("BULLS/STATCLR.BBS", d / "LINK.BBS");
             return args({"--json", "LINK.BBS"});
           },
           "calloscn: --json LINK.BBS would replace the colour bulletin BULLS\\STATCLR.BBS (item 5); nothing was "
           "written\n"},
          {"--json a hard link of the plain bulletin",
           [](Config&, const ScratchDir& d) {
             // A hard link has no target to follow. Nothing in the name HARD.BBS leads to the
             // bulletin; the two share only their device and inode.
             std::filesystem::create_hard_link(d / "BULLS/STATPLN.BBS", d / "HARD.BBS");
             return args({"--json=HARD.BBS"});
           },
           "calloscn: --json HARD.BBS would replace the plain bulletin BULLS\\STATPLN.BBS (item 4); nothing was "
           "written\n"},
          {"a colour bulletin named as its own picture",
           [](Config& c, const ScratchDir& d) {
             // A picture takes the bulletin's file name with the extension png, in the directory
             // given to --png. STATCLR.png in BULLS therefore yields BULLS/STATCLR.png, the
             // bulletin itself.
             c.colourBulletinPath = "BULLS\\STATCLR.png";
             d.write("BULLS/STATCLR.png", "last night's colour bulletin\r\n");
             return args({"--png", "BULLS"});
           },
           "calloscn: the colour bulletin's picture BULLS/STATCLR.png (--png BULLS) would replace the colour "
           "bulletin BULLS\\STATCLR.png (item 5); nothing was written\n"},
          {"--json over the plain bulletin's picture, neither there yet, in another letter case",
           [](Config&, const ScratchDir&) { return args({"--png", "pics", "--json", "PICS/statpln.PNG"}); },
           "calloscn: --json PICS/statpln.PNG (found as pics/statpln.PNG) would replace the plain bulletin's "
           "picture pics/STATPLN.png (--png pics); nothing was written\n"},
          {"the pictures of two bulletins whose names differ only in their extensions",
           [](Config& c, const ScratchDir&) {
             // Both names lose their extension and give pics/STAT.png. Unlike bulletins of one and
             // the same file name, which may share a picture, these two are refused.
             c.plainBulletinPath = "BULLS\\STAT.BBS";
             c.colourBulletinPath = "BULLS\\STAT.ANS";
             return args({"--png", "pics"});
           },
           "calloscn: the colour bulletin's picture pics/STAT.png (--png pics) would replace the plain bulletin's "
           "picture pics/STAT.png (--png pics); nothing was written\n"},
      },
      2);
}

// The files guarded here are those a run depends on: CALLOSCN.CFG, the caller log and the lock
// file. Their messages end with "no report was replaced" instead of "nothing was written".
TEST(OutputChecksTest, AnOutputOverAnInputIsRunError55NamingTheFile) {
  runRefusedCases(
      {
          {"--json CALLOSCN.CFG", [](Config&, const ScratchDir&) { return args({"--json", "CALLOSCN.CFG"}); },
           "calloscn: --json CALLOSCN.CFG: would replace CALLOSCN.CFG (run error 55); no report was replaced\n"},
          {"--json a hard link of CALLOSCN.CFG",
           [](Config&, const ScratchDir& d) {
             std::filesystem::create_hard_link(d / "CALLOSCN.CFG", d / "CFG.BAK");
             return args({"--json", "CFG.BAK"});
           },
           "calloscn: --json CFG.BAK: would replace CALLOSCN.CFG (run error 55); no report was replaced\n"},
          {"--json the caller log in lower case",
           [](Config&, const ScratchDir&) { return args({"--json", "callers.log"}); },
           "calloscn: --json callers.log (found as CALLERS.LOG): would replace the caller log of item 2 (run error "
           "55); no report was replaced\n"},
          {"--json through a link to the caller log",
           [](Config&, const ScratchDir& d) {
             std::filesystem::create_symlink("CALLERS.LOG", d / "LOG.LNK");
             return args({"--json", "LOG.LNK"});
           },
           "calloscn: --json LOG.LNK: would replace the caller log of item 2 (run error 55); no report was "
           "replaced\n"},
          {"a picture over the caller log",
           [](Config& c, const ScratchDir& d) {
             // With the log moved to STATPLN.PNG and "." as the picture directory, the plain
             // bulletin BULLS\STATPLN.BBS gives ./STATPLN.png, which matches the log once letter
             // case is ignored.
             std::filesystem::rename(d / "CALLERS.LOG", d / "STATPLN.PNG");
             c.callerLogPath = "STATPLN.PNG";
             return args({"--png", "."});
           },
           "calloscn: the plain bulletin's picture ./STATPLN.png (--png ., found as ./STATPLN.PNG): would replace "
           "the caller log of item 2 (run error 55); no report was replaced\n"},
          {"--json over the board's lock file",
           [](Config&, const ScratchDir& d) {
             // The lock file is put there before the run, so that calloscn.lck has an existing
             // file to be matched with, and the message can say what it was found as.
             d.write("CALLOSCN.LCK", "");
             std::filesystem::permissions(d / "CALLOSCN.LCK", std::filesystem::perms::owner_read |
                                                                   std::filesystem::perms::owner_write);
             return args({"--json", "calloscn.lck"});
           },
           "calloscn: --json calloscn.lck (found as CALLOSCN.LCK): would replace CALLOSCN.LCK (run error 55); no "
           "report was replaced\n"},
          {"the plain bulletin over the board's lock file, found once the log is read",
           [](Config& c, const ScratchDir& d) {
             d.write("CALLOSCN.LCK", "");
             std::filesystem::permissions(d / "CALLOSCN.LCK", std::filesystem::perms::owner_read |
                                                                   std::filesystem::perms::owner_write);
             // A report is the culprit here, not an extra output, so the command line is empty.
             // The snapshot shows that the statistics log and the colour bulletin also stay as
             // they were, although the log has been read by then.
             c.plainBulletinPath = "CALLOSCN.LCK";
             return args({});
           },
           "calloscn: CALLOSCN.LCK (item 4): would replace CALLOSCN.LCK (run error 55); no report was replaced\n"},
          {"--json over a caller log that is not there, by its name",
           [](Config& c, const ScratchDir&) {
             // There is no file NEW.LOG, hence no identity to compare: the names alone must match,
             // ignoring letter case. Status 55 also shows that this check comes before the missing
             // log would end the run with 53.
             c.callerLogPath = "NEW.LOG";
             return args({"--json", "new.log"});
           },
           "calloscn: --json new.log: would replace the caller log of item 2 (run error 55); no report was "
           "replaced\n"},
      },
      55);
}

// Bulletins whose files have one name share their picture, as before: it
// is the colour bulletin's.
TEST(OutputChecksTest, BulletinsOfOneNameShareTheirPicture) {
  // In the first case both paths lead to one file on disk, as letter case is ignored. In the
  // second the files are distinct and only their names agree.
  const struct {
    const char* what;
    const char* plain;
    const char* colour;
    std::vector<std::string> pictures;
  } cases[] = {
      {"one file", "BULLS\\BOTH.BBS", "bulls\\both.bbs", {"pics/BOTH.png"}},
      {"one name in two directories, in two letter cases", "BULLS\\STAT.BBS", "OTHER\\stat.bbs", {"pics/STAT.png"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    Config config;
    config.plainBulletinPath = c.plain;
    config.colourBulletinPath = c.colour;
    dir.write("CALLOSCN.CFG", config.text());
    dir.write("CALLERS.LOG", kLog);
    for (const char* sub : {"BULLS", "OTHER", "pics"}) std::filesystem::create_directory(dir / sub);
    // The JSON file goes into the same directory as the pictures, which must not count as a clash,
    // and it has to appear in the listing below.
    const ProgramRun run = runProgram(dir.path(), {"--png", "pics", "--json", "pics/T.JSON"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.errors, "");
    std::vector<std::string> inPics;
    for (const std::string& name : dir.names()) {
      if (name.starts_with("pics/")) inPics.push_back(name);
    }
    // The vectors are compared in order: BOTH.png and STAT.png both sort before T.JSON. A second
    // picture, such as a separate pics/stat.png, would make the listing too long and fail.
    std::vector<std::string> expected = c.pictures;
    expected.push_back("pics/T.JSON");
    EXPECT_EQ(inPics, expected);
  }
}

// ---------------------------------------------------------------------------
// After the scan the caller log is the file that was opened: one replaced
// after the outputs were checked and before it was opened may be the file
// of an output, which only this check finds.

FileIdentity identityOf(const std::string& path) {
  // The device and inode together identify a file whatever its name, and stat follows symbolic
  // links. A failure aborts, since a zeroed identity would make the test below meaningless.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) std::abort();
  return {st.st_dev, st.st_ino};
}

TEST(OutputChecksTest, AfterTheScanTheCallerLogIsTheFileThatWasOpened) {
  ScratchDir dir;
  dir.write("CALLERS.LOG", kLog);
  dir.write("CALLOSCN.CFG", Config{}.text());
  // The same bytes as CALLERS.LOG but another file, so only the identity can tell the two apart.
  dir.write("OLD.LOG", kLog);
  // The calls below run in this process and use relative paths, so the board has to stay the
  // current directory until the test ends.
  const testing::InDirectory in(dir.path());
  const std::vector<RunFile> outputs = {{RunFile::Role::jsonTallies, "old.log", {}}};
  const RunFile log{RunFile::Role::callerLog, "CALLERS.LOG", {}};

  RunProgress before;
  // Without an identity the log is looked up at its path. CALLERS.LOG is not the file that old.log
  // leads to, so nothing is refused.
  EXPECT_NO_THROW(refuseOutputsOverInputs(outputs, {{log, std::nullopt}}, before)) << "found at its path";

  Settings settings;
  settings.callerLogPath = "CALLERS.LOG";
  RunProgress progress;
  progress.settings = &settings;
  // failureNote words its line from the progress as well as the error, so the settings and the
  // step are filled in as they would stand at this point of a run.
  progress.step = RunStep::checkingReports;
  try {
    // The log still goes by the path CALLERS.LOG, but the identity passed as that of the opened
    // file is OLD.LOG's. The output old.log is now the file that was read, and must be refused.
    refuseOutputsOverInputs(outputs, {{log, identityOf(dir / "OLD.LOG")}}, progress);
    ADD_FAILURE() << "no error";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number, 55);
    EXPECT_EQ(error.site, Site::writerOpen);
    // The test itself never puts old.log into progress or error, so the names in the note must
    // come from what refuseOutputsOverInputs left there.
    const RunEnding ending{RunEnding::Screen::failureReport, 55, error};
    EXPECT_EQ(failureNote(progress, ending, glyphsFor("UTF-8")),
              "calloscn: --json old.log (found as OLD.LOG): would replace the caller log of item 2 (run error 55); "
              "no report was replaced\n");
  }
}

}  // namespace
}  // namespace calloscn
