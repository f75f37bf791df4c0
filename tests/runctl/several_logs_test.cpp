// The whole program on several caller logs, compressed and archived logs,
// and a log on standard input: each run gives, byte for byte, what the
// same run gives on the plain concatenation of its logs; a log that cannot
// be read ends the run with its line and every report as it was.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/board.h"
#include "support/compressed_logs.h"

namespace calloscn {
namespace {

using testing::boardFiles;
using testing::compressedWith;
using testing::Config;
using testing::logLine;
using testing::ProgramRun;
using testing::runProgram;
using testing::runProgramWith;
using testing::RunConditions;
using testing::ScratchDir;
using testing::zipOf;

// Two logs of one board, a year apart; node count 4, and the slots of
// Config: 300, 2400, 9600, 14400, 28800.
const std::string kFirst = logLine("ANNA", "09", "12-30-95", " 1", "  2400") +
                           logLine("BERT", "10", "12-31-95", " 2", "  9600") +
                           logLine("CARL", "23", "01-01-96", " 3", " 14400");
// FRED's 33600 is in none of the slots above, yet the entry still counts as read: the JSON test
// below expects three entries from this log.
const std::string kSecond = logLine("DORA", "00", "06-15-96", " 4", " 28800") +
                            logLine("EMIL", "13", "06-16-96", " 1", "  2400") +
                            logLine("FRED", "13", "06-17-96", " 2", " 33600");

// Standard input for the program: the bytes, written into a pipe by a
// process of their own.
std::function<void()> standardInputOf(const std::string& bytes) {
  // The bytes are captured by value because the hook runs after this function has returned. It
  // replaces descriptor 0 of the process it runs in, so it belongs in RunConditions::beforeStart.
  // Exit status 125 marks a pipe that could not be made.
  return [bytes] {
    int fds[2];
    if (pipe(fds) != 0) _exit(125);
    // A pipe holds a limited amount, so writing a long log before the program reads could block
    // for ever. The child writes while the program reads, and leaves with _exit so that it runs
    // none of the exit handlers it inherited.
    if (fork() == 0) {
      // While the writer held a read end of its own, the pipe would never count as broken, and a
      // program that stopped reading early would leave the writer blocked.
      close(fds[0]);
      std::size_t done = 0;
      // write may take fewer bytes than it was offered, so the loop goes on from where the last
      // call stopped.
      while (done < bytes.size()) {
        const ssize_t n = write(fds[1], bytes.data() + done, bytes.size() - done);
        if (n <= 0) _exit(0);
        done += static_cast<std::size_t>(n);
      }
      _exit(0);
    }
    // The reader sees the end of its input only when no write end is left open, so this process
    // must give up its copy before the program starts.
    close(fds[1]);
    dup2(fds[0], 0);
    close(fds[0]);
  };
}

// The JSON tallies without the list of the logs read, which only a run
// that names its logs has.
std::string withoutLogs(const std::string& json, const char* alsoWithout = nullptr) {
  // The ordered type keeps the keys in the order they were written, so comparing the dumps also
  // compares key order, while differences in spacing vanish. Parsing without exceptions gives a
  // discarded value for bad input, and the text returned then shows the raw bytes in the failure
  // message.
  nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(json, nullptr, false);
  if (parsed.is_discarded()) return "not JSON: " + json;
  parsed.erase("logs");
  if (alsoWithout) parsed.erase(alsoWithout);
  return parsed.dump(2);
}

// One run and the plain log it must match. The same args serve both runs, except that the --log
// options are dropped for the reference, so an option such as --since acts on both sides.
struct Case {
  const char* name;
  std::map<std::string, std::string> files;  // the board's logs
  std::vector<std::string> args;             // besides --json tallies.json
  std::string concatenation;                 // what CALLERS.LOG holds in the run compared with
  std::string input = {};                    // standard input, when not empty
  std::string callerLogPath = "CALLERS.LOG";  // item 2
};

// Each case uses two boards: one holds the case's files, the other only CALLERS.LOG with the
// concatenation. Console output, the three reports and the JSON tallies must then agree.
TEST(SeveralLogsTest, RunsGiveWhatTheConcatenationGives) {
  const std::string both = kFirst + kSecond;
  // Where a log is not simply split or packed, the concatenation says what should count. ZED
  // stands after the CTRL-Z and is absent from it, so he must not be tallied, while the second log
  // still is. The log cut by two bytes loses its line end, but CARL's and DORA's entries must
  // still be read as two. The window starts inside the first log and ends inside the second.
  const std::vector<Case> cases = {
      {"two plain logs", {{"A.LOG", kFirst}, {"B.LOG", kSecond}}, {"--log", "A.LOG", "--log", "B.LOG"}, both},
      {"a plain log and a gzip'd one",
       {{"A.LOG", kFirst}, {"B.LOG.gz", compressedWith("gzip -c", kSecond)}},
       {"--log", "A.LOG", "--log", "B.LOG.gz"},
       both},
      {"gzip, two members as zcat reads them",
       {{"L", compressedWith("gzip -c", kFirst) + compressedWith("gzip -c", kSecond)}},
       {"--log", "L"},
       both},
      {"bzip2", {{"L", compressedWith("bzip2 -c", both)}}, {"--log", "L"}, both},
      {"xz", {{"L", compressedWith("xz -c", both)}}, {"--log", "L"}, both},
      {"zstd", {{"L", compressedWith("zstd -q -c", both)}}, {"--log", "L"}, both},
      {"a ZIP with two members", {{"OLD.ZIP", zipOf({{"A.LOG", kFirst}, {"B.LOG", kSecond}})}}, {"--log", "OLD.ZIP"},
       both},
      {"standard input, plain", {}, {"--log", "-"}, both, both},
      {"standard input, gzip'd", {}, {"--log", "-"}, both, compressedWith("gzip -c", both)},
      {"standard input after a file", {{"A.LOG", kFirst}}, {"--log", "A.LOG", "--log", "-"}, both, kSecond},
      {"a window across two logs",
       {{"A.LOG", kFirst}, {"B.LOG", kSecond}},
       {"--since", "1995-12-31", "--until", "1996-06-16", "--log", "A.LOG", "--log", "B.LOG"},
       both},
      {"a CTRL-Z ends the first log only",
       {{"A.LOG", kFirst + "\x1a" + logLine("ZED", "05", "01-01-95", " 1", "  2400")}, {"B.LOG", kSecond}},
       {"--log", "A.LOG", "--log", "B.LOG"},
       both},
      {"a first log without a line end at its end",
       {{"A.LOG", kFirst.substr(0, kFirst.size() - 2)}, {"B.LOG", kSecond}},
       {"--log", "A.LOG", "--log", "B.LOG"},
       both},
      {"item 2 names a gzip'd log", {{"CALLERS.GZ", compressedWith("gzip -c", both)}}, {}, both, {}, "CALLERS.GZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty file named L means that the compression command gave no output. Stopping here tells
    // that apart from a program that misreads the format.
    ASSERT_FALSE(c.files.count("L") && c.files.at("L").empty()) << "the tool made nothing";
    ScratchDir logs, reference;
    Config config;
    // Only the last case changes item 2. The others leave it at CALLERS.LOG, which their board
    // does not have, so a run that ignored --log would find no log to read.
    config.callerLogPath = c.callerLogPath;
    logs.write("CALLOSCN.CFG", config.text());
    for (const auto& [name, bytes] : c.files) logs.write(name, bytes);
    reference.write("CALLOSCN.CFG", Config{}.text());
    reference.write("CALLERS.LOG", c.concatenation);

    RunConditions run;
    run.args = c.args;
    run.args.insert(run.args.end(), {"--json", "tallies.json"});
    run.hangGuardSeconds = 60;
    // Without input the hook stays unset, and the run keeps the standard input that the test
    // support gives it.
    if (!c.input.empty()) run.beforeStart = standardInputOf(c.input);
    const ProgramRun got = runProgramWith(logs.path(), run);
    std::vector<std::string> referenceArgs;
    // Leaves out each --log together with the value after it, so that the reference reads item 2's
    // log. The window case keeps --since 1995-12-31 --until 1996-06-16. Only the two-word spelling
    // is recognised, so cases must not use --log=NAME.
    for (std::size_t k = 0; k < c.args.size(); ++k) {
      if (c.args[k] == "--log") {
        ++k;
      } else {
        referenceArgs.push_back(c.args[k]);
      }
    }
    referenceArgs.insert(referenceArgs.end(), {"--json", "tallies.json"});
    const ProgramRun expected = runProgram(reference.path(), referenceArgs);

    // The reference must succeed first; otherwise two runs that failed alike could pass for equal.
    ASSERT_EQ(expected.status, 0) << expected.errors;
    EXPECT_EQ(got.status, 0) << got.errors;
    EXPECT_EQ(got.errors, "");
    EXPECT_EQ(got.output, expected.output);
    for (const char* report : {"CALLOSCN.LOG", "PLAIN.BBS", "COLOUR.BBS"}) {
      EXPECT_EQ(logs.read(report), reference.read(report)) << report;
    }
    EXPECT_EQ(withoutLogs(logs.read("tallies.json")), withoutLogs(reference.read("tallies.json")));
  }
}

// Logs large enough together to be scanned in parts by several threads,
// the parts of each log its own: one with a quote that its item reader
// reads, one with a bad entry, one cut by a CTRL-Z.
TEST(SeveralLogsTest, LargeLogsAreScannedInPartsAsTheirConcatenationIs) {
  const auto logOf = [](const std::string& special, int lines) {
    std::string log;
    for (int k = 0; k < lines; ++k) {
      log += logLine(k % 3 ? "ANNA" : "BERT", k % 24 < 10 ? "0" + std::to_string(k % 24) : std::to_string(k % 24),
                     k % 2 ? "12-30-95" : "01-02-96", " " + std::to_string(1 + k % 4), k % 5 ? "  2400" : " 14400");
      if (k == lines / 2) log += special;
    }
    return log;
  };
  const std::string quoted = logOf("\"CARL, called at 10:00\" on the board\r\n", 30000);
  const std::string bad = logOf(logLine("GUS", "14", "06-18-96", " 7", "  2400"), 30000);
  const std::string cut = logOf("\x1a", 30000);
  // The reference gets only what stands before the CTRL-Z, so the half of C.LOG after it must add
  // nothing to the tallies.
  const std::string cutBefore = cut.substr(0, cut.find('\x1a'));
  ScratchDir logs, reference;
  logs.write("CALLOSCN.CFG", Config{}.text());
  logs.write("A.LOG", quoted);
  logs.write("B.LOG", bad);
  logs.write("C.LOG", cut);
  reference.write("CALLOSCN.CFG", Config{}.text());
  reference.write("CALLERS.LOG", quoted + bad + cutBefore);
  RunConditions run;
  run.args = {"--skip-bad", "--json", "tallies.json", "--log", "A.LOG", "--log", "B.LOG", "--log", "C.LOG"};
  // The two runs differ in their threads as well as in their logs: this one is told of four
  // processors, the reference below is held to one thread.
  run.beforeStart = [] { setenv("CALLOSCN_TEST_PROCESSORS", "4", 1); };
  const ProgramRun got = runProgramWith(logs.path(), run);
  RunConditions one;
  one.args = {"--skip-bad", "--json", "tallies.json", "--threads=1"};
  const ProgramRun expected = runProgramWith(reference.path(), one);
  EXPECT_EQ(got.status, 0) << got.errors;
  EXPECT_EQ(got.output, expected.output);
  EXPECT_EQ(got.errors,
            "calloscn: B.LOG line 15002 left out: node 7, but item 3 allows 4; the line reads "
            "\"GUS called at 14:15:00 on 06-18-96 using Node  7 @   2400 baud\"\n");
  for (const char* report : {"CALLOSCN.LOG", "PLAIN.BBS", "COLOUR.BBS"}) {
    EXPECT_EQ(logs.read(report), reference.read(report)) << report;
  }
  // The entry left out is named by its own log and line, as above.
  EXPECT_EQ(withoutLogs(logs.read("tallies.json"), "skipped"), withoutLogs(reference.read("tallies.json"), "skipped"));
}

TEST(SeveralLogsTest, JsonListsTheLogsReadWithTheirEntries) {
  ScratchDir dir;
  dir.write("CALLOSCN.CFG", Config{}.text());
  dir.write("A.LOG", kFirst);
  dir.write("OLD.ZIP", zipOf({{"B.LOG", kSecond}, {"FILE_ID.DIZ", "The board's old log\r\n"}}));
  RunConditions run;
  run.args = {"--log", "A.LOG", "--log", "OLD.ZIP", "--log", "-", "--json", "-"};
  // Only ANNA's entry, up to and including its line end, goes to standard input, hence the one
  // entry read from "-" below.
  run.beforeStart = standardInputOf(kFirst.substr(0, kFirst.find('\n') + 1));
  const ProgramRun got = runProgramWith(dir.path(), run);
  EXPECT_EQ(got.status, 0) << got.errors;
  EXPECT_EQ(got.errors, "calloscn: OLD.ZIP(FILE_ID.DIZ): holds no caller entry\n");
  // With --json - the tallies go to standard output, and the whole output must parse, so no screen
  // text may be mixed into it.
  const nlohmann::json json = nlohmann::json::parse(got.output, nullptr, false);
  ASSERT_FALSE(json.is_discarded()) << got.output;
  EXPECT_EQ(json["logs"], nlohmann::json::parse(R"([
      {"file": "A.LOG", "entries_read": 3},
      {"file": "OLD.ZIP", "member": "B.LOG", "entries_read": 3},
      {"file": "OLD.ZIP", "member": "FILE_ID.DIZ", "entries_read": 0},
      {"file": "-", "entries_read": 1}])"));
  // 3 from A.LOG, 3 from B.LOG, none from FILE_ID.DIZ and 1 from standard input. A member without
  // entries is reported and listed, but does not fail the run.
  EXPECT_EQ(json["entries"]["read"], 7);
}

TEST(SeveralLogsTest, BadEntryOfTheSecondLogIsListedWithItsFileAndLine) {
  ScratchDir dir;
  dir.write("CALLOSCN.CFG", Config{}.text());
  dir.write("A.LOG", kFirst);
  dir.write("B.LOG.gz", compressedWith("gzip -c", kSecond + logLine("GUS", "14", "06-18-96", " 7", "  2400")));
  const ProgramRun got = runProgram(dir.path(), {"--skip-bad", "--log", "A.LOG", "--log", "B.LOG.gz", "--json",
                                                 "tallies.json"});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.errors,
            "calloscn: B.LOG.gz line 4 left out: node 7, but item 3 allows 4; the line reads "
            "\"GUS called at 14:15:00 on 06-18-96 using Node  7 @   2400 baud\"\n");
  const nlohmann::json json = nlohmann::json::parse(dir.read("tallies.json"), nullptr, false);
  ASSERT_FALSE(json.is_discarded());
  EXPECT_EQ(json["skipped"], nlohmann::json::parse(R"([{"file": "B.LOG.gz", "line": 4, "reason": "node",
      "text": "GUS called at 14:15:00 on 06-18-96 using Node  7 @   2400 baud"}])"));
}

TEST(SeveralLogsTest, StopInTheSecondLogNamesItsFileAndLine) {
  ScratchDir dir;
  dir.write("CALLOSCN.CFG", Config{}.text());
  dir.write("A.LOG", kFirst);
  dir.write("B.LOG", kSecond + logLine("GUS", "14", "06-18-96", " 7", "  2400"));
  const ProgramRun got = runProgram(dir.path(), {"--log", "A.LOG", "--log", "B.LOG"});
  // The entry that --skip-bad leaves out with status 0 in the test above ends this run with status
  // 1.
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(got.errors,
            "calloscn: B.LOG line 4: node 7, but item 3 allows 4 (stop 1); the line reads "
            "\"GUS called at 14:15:00 on 06-18-96 using Node  7 @   2400 baud\"; --skip-bad leaves such entries out\n");
}

// A damaged ZIP member: one byte of its deflated data changed, which its
// CRC finds.
std::string damagedZip() {
  std::string zip = zipOf({{"A.LOG", kFirst + kFirst + kFirst}});
  const std::size_t data = 30 + 5;  // past the local header and the name "A.LOG"
  // XOR with a value other than zero is sure to change the byte, here the ninth after the name.
  // The size check keeps the index in range if the archive came out empty or very short.
  if (zip.size() > data + 10) zip[data + 8] = static_cast<char>(zip[data + 8] ^ 0x55);
  return zip;
}

TEST(SeveralLogsTest, LogThatCannotBeReadEndsTheRunWithEveryReportKept) {
  // A gzip file ends with an 8-byte trailer, so cutting 12 bytes takes the trailer and the last 4
  // bytes of the compressed data.
  const std::string gz = compressedWith("gzip -c", kSecond);
  struct Fault {
    const char* name;
    std::map<std::string, std::string> files;
    std::vector<std::string> args;
    int status;
    // An empty line stands for a message whose reason is not fixed: only its beginning, up to the
    // member's name, and its ending are then checked.
    std::string line;  // with DIR for the board's directory
  };
  const std::vector<Fault> faults = {
      {"a truncated gzip",
       {{"A.LOG", kFirst}, {"B.LOG.gz", gz.substr(0, gz.size() - 12)}},
       {"--log", "A.LOG", "--log", "B.LOG.gz"},
       75,
       "calloscn: caller log B.LOG.gz (--log): truncated gzip input (run error 75); no report was replaced\n"},
      {"a damaged ZIP member",
       {{"OLD.ZIP", damagedZip()}},
       {"--log", "OLD.ZIP"},
       75,
       ""},
      {"a missing second log",
       {{"A.LOG", kFirst}},
       {"--log", "A.LOG", "--log", "GONE.LOG"},
       53,
       "calloscn: caller log GONE.LOG (--log): no such file in DIR (stop 53)\n"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    ScratchDir dir;
    dir.write("CALLOSCN.CFG", Config{}.text());
    for (const auto& [name, bytes] : f.files) dir.write(name, bytes);
    // Reports from an earlier run are put in place first, so that a run which emptied, replaced or
    // removed one before failing shows up in the comparison of the board's files.
    for (const char* report : {"CALLOSCN.LOG", "PLAIN.BBS", "COLOUR.BBS"}) dir.write(report, "the last run's\r\n");
    const auto before = boardFiles(dir);
    const ProgramRun got = runProgram(dir.path(), f.args);
    EXPECT_EQ(got.status, f.status);
    if (f.line.empty()) {
      EXPECT_EQ(got.errors.rfind("calloscn: caller log OLD.ZIP (--log), member A.LOG: ", 0), 0u) << got.errors;
      EXPECT_NE(got.errors.find("(run error 75); no report was replaced\n"), std::string::npos) << got.errors;
    } else {
      std::string line = f.line;
      // The scratch directory's path is known only at run time, so it is filled in here.
      if (const std::size_t at = line.find("DIR"); at != std::string::npos) line.replace(at, 3, dir.path());
      EXPECT_EQ(got.errors, line);
    }
    auto after = boardFiles(dir);
    after.erase("CALLOSCN.LCK");  // the board's lock, made by the run
    EXPECT_EQ(after, before);
  }
}

TEST(SeveralLogsTest, CommandLineRefusesStandardInputTwiceOrATerminal) {
  ScratchDir dir;
  dir.write("CALLOSCN.CFG", Config{}.text());
  // Both spellings of the option are used, so the duplicate must be found by its value, however it
  // is written.
  const ProgramRun twice = runProgram(dir.path(), {"--log", "-", "--log=-"});
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.errors,
            "calloscn: option '--log -' may be given only once\n"
            "Try 'calloscn --help' for more information.\n");

  RunConditions terminal;
  terminal.args = {"--log", "-"};
  // Gives the program a pseudo-terminal as standard input. grantpt and unlockpt must come before
  // the slave is opened, and O_NOCTTY keeps it from becoming the controlling terminal. The master
  // is left open on purpose: once it closed, the slave would no longer answer as a terminal.
  // Status 125 tells a failed setup from the expected 2.
  terminal.beforeStart = [] {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) _exit(125);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0) _exit(125);
    dup2(slave, 0);
  };
  const ProgramRun fromTerminal = runProgramWith(dir.path(), terminal);
  EXPECT_EQ(fromTerminal.status, 2);
  EXPECT_EQ(fromTerminal.errors,
            "calloscn: option '--log -' reads the caller log from standard input, which is a terminal\n"
            "Try 'calloscn --help' for more information.\n");
  // The one file is CALLOSCN.CFG. Not even CALLOSCN.LCK was made, so both command lines were
  // refused before the lock was taken.
  EXPECT_EQ(boardFiles(dir).size(), 1u) << "nothing written";
}

}  // namespace
}  // namespace calloscn
