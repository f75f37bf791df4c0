#include "runctl/usage.h"

#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <string>
#include <utility>

#include "analysis/scan_plan.h"
#include "runctl/date_window.h"

namespace calloscn {

std::string_view usageText() {
  return "Usage: calloscn [-nqv] [-C DIR] [--log=FILE]... [--since=DATE] [--until=DATE]\n"
         "                [--skip-bad] [--json=FILE] [--html=FILE] [--png=DIR]\n"
         "                [--threads=N] [--wait=SECONDS]\n"
         "       calloscn [-nqv] [-C DIR] [--log=FILE]... --days=N [--skip-bad]\n"
         "                [--json=FILE] [--html=FILE] [--png=DIR] [--threads=N]\n"
         "                [--wait=SECONDS]\n"
         "       calloscn --help | --version\n"
         "\n"
         "Caller statistics for a bulletin-board system. Run it in the board's directory,\n"
         "or name that directory with -C: it reads CALLOSCN.CFG there, scans the caller\n"
         "log named in it, counts the calls by hour, weekday and connection speed, and\n"
         "writes\n"
         "\n"
         "  CALLOSCN.LOG        the statistics log, in the board's directory\n"
         "  plain bulletin      a bar graph in code page 437 box characters\n"
         "  colour bulletin     the same with ANSI colour\n"
         "\n"
         "at the paths the configuration names, then shows both bulletins.\n"
         "\n"
         "Options:\n"
         "  -C DIR, --directory=DIR\n"
         "           change to DIR first and run there, as if started in it; each\n"
         "           further -C is taken from the one before\n"
         "  -n, --no-reports\n"
         "           replace neither CALLOSCN.LOG nor the bulletins, nor look at their\n"
         "           paths: write only the files of --json, --html and --png (one is\n"
         "           needed), and show the bulletins as they would have been written\n"
         "  -q, --quiet\n"
         "           write nothing to standard output, on a terminal too, and wait for\n"
         "           no key; the files, the exit status and the lines on standard\n"
         "           error are those of a run without it\n"
         "  -v, --verbose\n"
         "           when the whole caller log was read, tell at the end, on standard\n"
         "           error and below the final screen, what the run saw: the caller\n"
         "           entries read; of those, the ones outside the date window and the\n"
         "           ones left out as bad (only with those options), the ones counted\n"
         "           by hour, counted at a configured speed, with an hour outside 0-23,\n"
         "           and with no speed; the earliest and the latest real date\n"
         "           (YYYY-MM-DD) among all entries whose date is digits; every speed\n"
         "           that no slot holds, with its entries, most first; and a bulletin\n"
         "           summary line wider than 79 columns, with how much to shorten item\n"
         "           1, the board's name\n"
         "  --log=FILE\n"
         "           read the caller log FILE instead of the one CALLOSCN.CFG names;\n"
         "           given again, read the logs in the order given and count them\n"
         "           together. FILE is found from the board's directory; a FILE of -\n"
         "           reads standard input (once, and not from a terminal). A log\n"
         "           compressed with gzip, bzip2, xz or zstd is read decompressed, and\n"
         "           each file in a ZIP or LHA archive as a log of its own, for the\n"
         "           configured log too\n"
         "  --since=DATE\n"
         "           count only the entries dated DATE (YYYY-MM-DD) or later\n"
         "  --until=DATE\n"
         "           count only the entries dated DATE or earlier\n"
         "  --days=N\n"
         "           count only the entries of the last N days, today (local time)\n"
         "           among them; not with --since or --until. With a window, an entry\n"
         "           dated outside it, or with a date that is no real day, is read and\n"
         "           checked as any other but counted by nothing\n"
         "  --skip-bad\n"
         "           leave out, instead of stopping the run at it, an entry with a node\n"
         "           above item 3 or a counted entry dated with a month below 1 or a\n"
         "           day above 31; they are listed at the end on standard error, with\n"
         "           their line numbers (the first 20, then how many more)\n"
         "  --json=FILE\n"
         "           also write the counts and totals as JSON to FILE, for other tools\n"
         "           (the layout is in the manual page); FILE is found from the board's\n"
         "           directory, as the bulletins' paths are; a FILE of - writes them\n"
         "           to standard output instead, for a tool such as jq, and implies -q\n"
         "  --html=FILE\n"
         "           also write the board's web page to FILE: one HTML file that shows\n"
         "           the colour bulletin as callers see it, and the calls by hour,\n"
         "           weekday, weekday and hour, speed, month and node, each as a chart\n"
         "           and a table; FILE is found from the board's directory; a FILE of -\n"
         "           writes the page to standard output instead and implies -q (not\n"
         "           with --json -)\n"
         "  --png=DIR\n"
         "           also write a PNG picture of each bulletin into the directory DIR,\n"
         "           which must exist, as a caller's 80-column ANSI screen shows it,\n"
         "           named after the bulletin's file (STATPLN.BBS gives STATPLN.png)\n"
         "  --threads=N\n"
         "           scan the caller log with at most N threads (1: with one reader from\n"
         "           start to end); by default a log of 4 MiB or more is shared among\n"
         "           all the processors the run may use. The outcome is the same\n"
         "  --wait=SECONDS\n"
         "           while another run holds the board's lock (CALLOSCN.LCK), wait for\n"
         "           it at most SECONDS (300 by default; 0: not at all), then end with\n"
         "           status 75, nothing written\n"
         "  -h, --help\n"
         "           print this text\n"
         "  --version\n"
         "           print the program's version\n"
         "\n"
         "Exit status:\n"
         "  0        the run completed\n"
         "  1        a caller entry names a node above the configured number of nodes\n"
         "  2        the command line was wrong, or -C could not change to DIR (nothing\n"
         "           was read or written)\n"
         "  20       a bad code choice or a bad date in the caller log\n"
         "  53, 76   the caller log, or a directory of a configured path or of --json's\n"
         "           FILE or --png's DIR, does not exist\n"
         "  other    the number of the run error that the failure report names\n";
}

namespace {

// The options that only a long name gives, numbered past every letter.
enum LongOnly : int { kDays = 256, kHtml, kJson, kLog, kPng, kSince, kSkipBad, kThreads, kUntil, kVersion, kWait };

// '+' stops the reading at the first argument that is no option, which is
// then refused: the options are never taken from behind such an argument.
constexpr char kShortOptions[] = "+C:hnqv";

// In the order of their names, the order in which getopt_long lists the
// options that an ambiguous abbreviation could mean.
const option kLongOptions[] = {
    {"days", required_argument, nullptr, kDays},
    {"directory", required_argument, nullptr, 'C'},
    {"help", no_argument, nullptr, 'h'},
    {"html", required_argument, nullptr, kHtml},
    {"json", required_argument, nullptr, kJson},
    {"log", required_argument, nullptr, kLog},
    {"no-reports", no_argument, nullptr, 'n'},
    {"png", required_argument, nullptr, kPng},
    {"quiet", no_argument, nullptr, 'q'},
    {"since", required_argument, nullptr, kSince},
    {"skip-bad", no_argument, nullptr, kSkipBad},
    {"threads", required_argument, nullptr, kThreads},
    {"until", required_argument, nullptr, kUntil},
    {"verbose", no_argument, nullptr, 'v'},
    {"version", no_argument, nullptr, kVersion},
    {"wait", required_argument, nullptr, kWait},
    {nullptr, 0, nullptr, 0},
};

constexpr std::string_view kHint = "Try 'calloscn --help' for more information.\n";

// The value of --json that stands for standard output, and of --log that
// stands for standard input.
constexpr std::string_view kStandardOutput = "-";
constexpr std::string_view kStandardInput = "-";

// Digits only, nothing else; past `most` any number is held as `most`.
// Nothing for an empty text or another character.
std::optional<int> wholeNumber(std::string_view text, int most) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value > (most - (c - '0')) / 10 ? most : value * 10 + (c - '0');
  }
  return value;
}

// What is wrong with the name that --json or --png gives a file or a
// directory, found as a configured path is: nothing at all (the option
// then needs `what`), a control character, or more bytes than the system
// takes in a path or in one part of it. Empty when nothing is.
std::string nameWrong(std::string_view option, std::string_view what, std::string_view name) {
  const std::string head = "option '" + std::string(option) + "'";
  if (name.empty()) return head + " needs " + std::string(what);
  for (std::size_t at = 0; at < name.size(); ++at) {
    const auto byte = static_cast<unsigned char>(name[at]);
    if (byte < 0x20 || byte == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", byte);
      return head + ": the name holds a control character (" + code + " at byte " + std::to_string(at + 1) + ")";
    }
  }
  // PATH_MAX counts the NUL that ends a path.
  if (name.size() >= PATH_MAX) {
    return head + ": the name is " + std::to_string(name.size()) + " bytes long; the system allows " +
           std::to_string(PATH_MAX - 1);
  }
  std::size_t longest = 0;
  for (std::size_t from = 0; from <= name.size();) {
    const std::size_t to = std::min(name.find_first_of("/\\", from), name.size());
    longest = std::max(longest, to - from);
    from = to + 1;
  }
  if (longest > NAME_MAX) {
    return head + ": a part of the name is " + std::to_string(longest) + " bytes long; the system allows " +
           std::to_string(NAME_MAX);
  }
  return {};
}

// The command line read: the options, what was asked, and what is wrong.
struct Reading {
  RunOptions options;
  std::optional<std::int64_t> days;  // --days N
  int asked = 0;              // 'h' or kVersion: the first --help or --version
  std::string askedAs;        // how that one was written
  int given = 0;              // options in all
  std::string wrong;          // what is wrong with the command line; empty: nothing

  // --json or --html: its file, or standard output for "-"; the last one
  // given counts.
  void takeOutput(std::optional<std::string>& path, bool& toStandardOutput, std::string_view writtenAs,
                  std::string_view value) {
    toStandardOutput = value == kStandardOutput;
    path.reset();
    if (!toStandardOutput) {
      wrong = nameWrong(writtenAs, "a file name", value);
      path = std::string(value);
    }
  }

  // One option as getopt_long gives it; writtenAs is its name, the long
  // one in full when it was given by a long name.
  void take(int code, std::string_view writtenAs, std::string_view value) {
    ++given;
    switch (code) {
      case 'C':
        options.directories.emplace_back(value);
        break;
      case kJson:
        takeOutput(options.outputs.jsonPath, options.outputs.jsonToStandardOutput, writtenAs, value);
        break;
      case kHtml:
        takeOutput(options.outputs.htmlPath, options.outputs.htmlToStandardOutput, writtenAs, value);
        break;
      case kLog:
        takeLog(writtenAs, value);
        break;
      case 'n':
        options.noReports = true;
        break;
      case kPng:
        wrong = nameWrong(writtenAs, "a directory", value);
        options.outputs.pictureDir = std::string(value);
        break;
      case 'q':
        options.quiet = true;
        break;
      case 'v':
        options.verbose = true;
        break;
      case kSkipBad:
        options.skipBad = true;
        break;
      // A value given again replaces the one before.
      case kSince:
        options.since = readDateValue(writtenAs, value, &wrong);
        break;
      case kUntil:
        options.until = readDateValue(writtenAs, value, &wrong);
        break;
      case kDays:
        days = readDaysValue(writtenAs, value, &wrong);
        break;
      case kThreads:
        options.threads = threadsValue(writtenAs, value);
        break;
      case kWait:
        options.waitSeconds = waitValue(writtenAs, value);
        break;
      default:  // 'h' or kVersion
        if (asked == 0) {
          asked = code;
          askedAs = writtenAs;
        }
    }
  }

  // A log of --log: "-" is standard input, which is read as a log only
  // once, and never when it is a terminal (a log typed in by hand is surely
  // a mistake, and the run would wait for it without a word).
  void takeLog(std::string_view option, std::string_view value) {
    if (value != kStandardInput) {
      wrong = nameWrong(option, "a file name", value);
      options.logs.push_back({std::string(value), false});
      return;
    }
    if (options.logFromStandardInput()) {
      wrong = "option '" + std::string(option) + " -' may be given only once";
    } else if (isatty(STDIN_FILENO) == 1) {
      wrong = "option '" + std::string(option) + " -' reads the caller log from standard input, which is a terminal";
    }
    options.logs.push_back({std::string(), true});
  }

  // The value of --threads: a whole number, 1 or more; past the
  // processors any number means all of them.
  int threadsValue(std::string_view option, std::string_view text) {
    const int threads = wholeNumber(text, 1'000'000).value_or(0);
    if (threads < 1) {
      wrong = "option '" + std::string(option) + "' takes a whole number of threads, 1 or more, not '" +
              std::string(text) + "'";
    }
    return threads;
  }

  // The value of --wait: a whole number, 0 or more; one too large to hold
  // is held as the largest, a wait longer than any run.
  int waitValue(std::string_view option, std::string_view text) {
    const std::optional<int> seconds = wholeNumber(text, std::numeric_limits<int>::max());
    if (!seconds) {
      wrong = "option '" + std::string(option) + "' takes a whole number of seconds, 0 or more, not '" +
              std::string(text) + "'";
    }
    return seconds.value_or(0);
  }

  // Standard output holds one document at most; a run that replaces no
  // report and writes no other output would do nothing at all.
  void settleOutputs() {
    const ExtraOutputs& outputs = options.outputs;
    if (outputs.jsonToStandardOutput && outputs.htmlToStandardOutput) {
      wrong = "options '--json -' and '--html -' cannot both write to standard output";
    } else if (options.noReports && !outputs.any()) {
      wrong = "option '--no-reports' needs an output to write: --json, --html or --png";
    }
  }

  // The window once every option is read: --days gives both ends, and
  // only alone, as the two ways of naming a window would contradict each
  // other; a window whose first day comes after its last holds nothing and
  // is surely a mistake, which would replace the reports with empty ones.
  void settleWindow() {
    if (days) {
      if (options.since || options.until) {
        wrong = "option '--days' cannot be given with '--since' or '--until'";
        return;
      }
      options.until = localToday();
      options.since = firstOfDaysEnding(*options.until, *days);
    }
    if (options.since && options.until && *options.since > *options.until) {
      wrong = "the window holds no day: --since " + dateText(*options.since) + " is after --until " +
              dateText(*options.until);
    }
  }
};

}  // namespace

// getopt_long reads the command line, so every spelling is GNU's: short
// options may be joined (-vC DIR, -CDIR), a long option may be shortened
// while it stays unambiguous and takes its value after = or as the next
// argument, and -- ends the options. Its own complaints (an unknown or
// ambiguous option, a missing value, a value where none is taken) it
// writes itself, naming the program as argv[0] here does. The values'
// checks, any argument that is no option, and --help or --version given
// with anything else get a line of their own; each complaint is followed
// by the hint. The value of --json and of --png may not be empty; --days
// is read against today in local time.
std::optional<int> handleArguments(int argc, char** argv, RunOptions& options) {
  std::string programName = "calloscn";
  std::vector<char*> args(argv, argv + argc);
  if (args.empty()) args.push_back(nullptr);
  args[0] = programName.data();
  args.push_back(nullptr);
  const int count = static_cast<int>(args.size()) - 1;
  Reading r;
  optind = 0;  // from the start, as if nothing had been read before
  opterr = 1;
  while (r.wrong.empty()) {
    int index = -1;
    const int code = getopt_long(count, args.data(), kShortOptions, kLongOptions, &index);
    if (code == -1) break;
    if (code == '?') {  // getopt_long has said what is wrong
      std::fwrite(kHint.data(), 1, kHint.size(), stderr);
      return 2;
    }
    const std::string writtenAs =
        index >= 0 ? "--" + std::string(kLongOptions[index].name) : std::string{'-', static_cast<char>(code)};
    r.take(code, writtenAs, optarg != nullptr ? optarg : "");
  }
  if (r.wrong.empty() && optind < count) {
    r.wrong = "unexpected argument '" + std::string(args[static_cast<std::size_t>(optind)]) + "'";
  }
  if (r.wrong.empty() && r.asked != 0 && r.given > 1) r.wrong = "'" + r.askedAs + "' is answered only alone";
  if (r.wrong.empty() && r.asked == 0) r.settleWindow();
  if (r.wrong.empty() && r.asked == 0) r.settleOutputs();
  if (!r.wrong.empty()) {
    std::fprintf(stderr, "calloscn: %s\n", r.wrong.c_str());
    std::fwrite(kHint.data(), 1, kHint.size(), stderr);
    return 2;
  }
  if (r.asked == 'h') {
    std::fwrite(usageText().data(), 1, usageText().size(), stdout);
    return 0;
  }
  if (r.asked == kVersion) {
    std::printf("calloscn %.*s\n", static_cast<int>(kProgramVersion.size()), kProgramVersion.data());
    return 0;
  }
  // JSON or the page on standard output leaves no room for the screen.
  if (r.options.outputs.jsonToStandardOutput || r.options.outputs.htmlToStandardOutput) r.options.quiet = true;
  options = std::move(r.options);
  return std::nullopt;
}

int testProcessors() {
  const char* const text = std::getenv("CALLOSCN_TEST_PROCESSORS");
  if (text == nullptr) return 0;
  int value = 0;
  const char* const end = text + std::strlen(text);
  const auto [at, error] = std::from_chars(text, end, value);
  if (error != std::errc{} || at != end || value < 1 || value > kMostScanThreads) return 0;
  return value;
}

}  // namespace calloscn
