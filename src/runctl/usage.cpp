#include "runctl/usage.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <string>
#include <utility>

#include "analysis/scan_plan.h"
#include "runctl/date_window.h"

namespace calloscn {

std::string_view usageText() {
  return "Usage: calloscn [-v] [-C DIR] [--since=DATE] [--until=DATE] [--skip-bad]\n"
         "                [--json=FILE] [--png=DIR] [--threads=N]\n"
         "       calloscn [-v] [-C DIR] --days=N [--skip-bad] [--json=FILE] [--png=DIR]\n"
         "                [--threads=N]\n"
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
         "  -v, --verbose\n"
         "           when the whole caller log was read, tell at the end, on standard\n"
         "           error and below the final screen, what the run saw: the caller\n"
         "           entries read; of those, the ones outside the date window and the\n"
         "           ones left out as bad (only with those options), the ones counted\n"
         "           by hour, counted at a configured speed, with an hour outside 0-23,\n"
         "           and with no speed; the earliest and the latest real date\n"
         "           (MM-DD-YYYY) among all entries whose date is digits; every speed\n"
         "           that no slot holds, with its entries, most first; and a bulletin\n"
         "           summary line wider than 79 columns, with how much to shorten item\n"
         "           1, the board's name\n"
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
         "           directory, as the bulletins' paths are\n"
         "  --png=DIR\n"
         "           also write a PNG picture of each bulletin into the directory DIR,\n"
         "           which must exist, as a caller's 80-column ANSI screen shows it,\n"
         "           named after the bulletin's file (STATPLN.BBS gives STATPLN.png)\n"
         "  --threads=N\n"
         "           scan the caller log with at most N threads (1: with one reader from\n"
         "           start to end); by default a log of 4 MiB or more is shared among\n"
         "           all the processors the run may use. The outcome is the same\n"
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

// A long option: its name, the short option it stands for, and the value
// it takes as its messages name it (empty: none). A value that must not be
// empty is named with notEmpty; -C takes an empty one and refuses it with
// the other directories it cannot change to.
struct LongOption {
  std::string_view name;
  char letter;
  std::string_view value;
  bool notEmpty = false;
};

// --version, --json, --png, --since, --until, --days, --skip-bad and
// --threads have no short form; their letters only stand for them here.
constexpr LongOption kLongOptions[] = {
    {"days", 'D', "a number"},
    {"directory", 'C', "a directory"},
    {"help", 'h', {}},
    {"json", 'J', "a file name", true},
    {"png", 'P', "a directory", true},
    {"since", 'S', "a date"},
    {"skip-bad", 'K', {}},
    {"threads", 'T', "a number"},
    {"until", 'U', "a date"},
    {"verbose", 'v', {}},
    {"version", 'V', {}},
};

// The command line read: the options, what was asked, and what is wrong.
struct Reading {
  RunOptions options;
  std::optional<std::int64_t> days;  // --days N
  char asked = 0;             // 'h' or 'V': the first --help or --version
  std::string askedAs;        // how that one was written
  int given = 0;              // options and arguments in all
  std::string wrong;          // what is wrong with the command line; empty: nothing

  void take(char letter, std::string_view writtenAs, std::string_view value = {}) {
    ++given;
    switch (letter) {
      case 'C':
        options.directories.emplace_back(value);
        break;
      case 'J':  // the last one given counts
        options.outputs.jsonPath = std::string(value);
        break;
      case 'P':
        options.outputs.pictureDir = std::string(value);
        break;
      case 'v':
        options.verbose = true;
        break;
      case 'K':
        options.skipBad = true;
        break;
      // A value given again replaces the one before.
      case 'S':
        options.since = readDateValue(writtenAs, value, &wrong);
        break;
      case 'U':
        options.until = readDateValue(writtenAs, value, &wrong);
        break;
      case 'D':
        days = readDaysValue(writtenAs, value, &wrong);
        break;
      case 'T':
        options.threads = threadsValue(writtenAs, value);
        break;
      default:
        if (asked == 0) {
          asked = letter;
          askedAs = writtenAs;
        }
    }
  }

  // The value of --threads: a whole number, 1 or more; past the
  // processors any number means all of them.
  int threadsValue(std::string_view option, std::string_view text) {
    int threads = 0;
    for (const char c : text) {
      if (c < '0' || c > '9') {
        threads = 0;
        break;
      }
      if (threads < 1'000'000) threads = threads * 10 + (c - '0');
    }
    if (threads < 1) {
      wrong = "option '" + std::string(option) + "' takes a whole number of threads, 1 or more, not '" +
              std::string(text) + "'";
    }
    return threads;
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

// One argument that begins with "--" and is more than that; *next is the
// index of the next argument, moved on when the option takes that one.
void readLongOption(std::string_view arg, int argc, char** argv, int* next, Reading& r) {
  const std::string_view body = arg.substr(2);
  const std::size_t equals = body.find('=');
  const std::string_view name = body.substr(0, equals);
  const LongOption* match = nullptr;
  std::string candidates;
  int prefixes = 0;
  for (const LongOption& o : kLongOptions) {
    if (o.name == name) {
      match = &o;
      prefixes = 1;
      break;
    }
    if (!name.empty() && o.name.starts_with(name)) {
      match = &o;
      candidates += (prefixes++ == 0 ? "--" : ", --") + std::string(o.name);
    }
  }
  if (prefixes == 0) {
    // Named as written up to its value, or whole when that leaves nothing.
    r.wrong = "unknown option '" + std::string(name.empty() ? arg : arg.substr(0, 2 + name.size())) + "'";
    return;
  }
  if (prefixes > 1) {
    r.wrong = "ambiguous option '--" + std::string(name) + "' (" + candidates + ")";
    return;
  }
  const std::string canonical = "--" + std::string(match->name);
  if (match->value.empty()) {
    if (equals != std::string_view::npos) {
      r.wrong = "option '" + canonical + "' takes no value";
      return;
    }
    r.take(match->letter, canonical);
    return;
  }
  std::string_view value;
  if (equals != std::string_view::npos) {
    value = body.substr(equals + 1);
  } else if (*next < argc) {
    value = argv[(*next)++];
  } else {
    r.wrong = "option '" + canonical + "' needs " + std::string(match->value);
    return;
  }
  if (match->notEmpty && value.empty()) {
    r.wrong = "option '" + canonical + "' needs " + std::string(match->value);
    return;
  }
  r.take(match->letter, canonical, value);
}

// One argument of short options, such as -v, -vC DIR or -CDIR.
void readShortOptions(std::string_view arg, int argc, char** argv, int* next, Reading& r) {
  for (std::size_t k = 1; k < arg.size(); ++k) {
    const char c = arg[k];
    if (c == 'v' || c == 'h') {
      r.take(c, std::string("-") + c);
    } else if (c == 'C') {
      if (k + 1 < arg.size()) {
        r.take('C', "-C", arg.substr(k + 1));
      } else if (*next < argc) {
        r.take('C', "-C", argv[(*next)++]);
      } else {
        r.wrong = "option '-C' needs a directory";
      }
      return;
    } else {
      // A byte beyond ASCII may begin a character of several: it is named
      // with the rest of the argument, so that the character stays whole.
      const bool ascii = static_cast<unsigned char>(c) < 0x80;
      r.wrong = "unknown option '-" + std::string(ascii ? arg.substr(k, 1) : arg.substr(k)) + "'";
      return;
    }
  }
}

}  // namespace

// The GNU way: short options may be joined (-vC DIR, -CDIR), a long option
// may be shortened while it stays unambiguous and takes its value after =
// or as the next argument, and -- ends the options. The value of --json and
// of --png may not be empty; --days is read against today in local time;
// --help and --version are each answered only alone. Anything else wrong
// gets a line on standard error that says what, then the usage text.
std::optional<int> handleArguments(int argc, char** argv, RunOptions& options) {
  Reading r;
  bool optionsEnded = false;
  for (int next = 1; next < argc && r.wrong.empty();) {
    const std::string_view arg = argv[next++];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      r.wrong = "unexpected argument '" + std::string(arg) + "'";
    } else if (arg[1] == '-') {
      readLongOption(arg, argc, argv, &next, r);
    } else {
      readShortOptions(arg, argc, argv, &next, r);
    }
  }
  if (r.wrong.empty() && r.asked != 0 && r.given > 1) r.wrong = "'" + r.askedAs + "' is answered only alone";
  if (r.wrong.empty() && r.asked == 0) r.settleWindow();
  if (!r.wrong.empty()) {
    std::fprintf(stderr, "calloscn: %s\n\n", r.wrong.c_str());
    std::fwrite(usageText().data(), 1, usageText().size(), stderr);
    return 2;
  }
  if (r.asked == 'h') {
    std::fwrite(usageText().data(), 1, usageText().size(), stdout);
    return 0;
  }
  if (r.asked == 'V') {
    std::printf("calloscn %.*s\n", static_cast<int>(kProgramVersion.size()), kProgramVersion.data());
    return 0;
  }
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
