#include "runctl/signal_note.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>

#include "runctl/file_names.h"

// A signal cleanup (system/signal_cleanup.h) writes the line to standard
// error before the signal ends the process: the file in hand, the signal,
// and the reports replaced and kept.
//   calloscn: BULLS\STATPLN.BBS (item 4): ended by SIGTERM (terminated); CALLOSCN.LOG was replaced, both bulletins kept
// A signal handler can build no text, so prepare() makes the line ready,
// all but the signal's name, at each step of the run.

namespace calloscn {
namespace {

// The line made ready, in two places: prepare() fills the one not in use
// and then switches, so the handler always finds a whole line.
struct SignalLine {
  static constexpr std::size_t kCapacity = 4096;
  char text[kCapacity];
  std::size_t split = 0;  // where the signal's name goes
  std::size_t length = 0;
};
SignalLine gSignalLines[2];
std::atomic<int> gSignalLineInUse{-1};  // -1: none ready
static_assert(std::atomic<int>::is_always_lock_free);

std::string_view signalWords(int sig) {
  switch (sig) {
    case SIGINT: return "SIGINT (interrupt)";
    case SIGTERM: return "SIGTERM (terminated)";
    case SIGHUP: return "SIGHUP (hangup)";
    case SIGQUIT: return "SIGQUIT (quit)";
    default: return "a signal";
  }
}

// The signal cleanup: write() only, from the line made ready.
void writeSignalLine() {
  const int inUse = gSignalLineInUse.load(std::memory_order_acquire);
  if (inUse < 0) return;
  const SignalLine& line = gSignalLines[inUse];
  const int saved = errno;
  writeAll(STDERR_FILENO, {line.text, line.split});
  writeAll(STDERR_FILENO, signalWords(SignalCleanup::handledSignal()));
  writeAll(STDERR_FILENO, {line.text + line.split, line.length - line.split});
  errno = saved;
}

// The file the run has in hand at its step.
std::string fileInHand(const RunProgress& progress, const GlyphTable& glyphs) {
  if (progress.settings == nullptr || progress.step <= RunStep::deriving) return "CALLOSCN.CFG";
  switch (progress.step) {
    case RunStep::scanning: return logInHandName(progress, glyphs);
    case RunStep::checkingReports: return statisticsLogReport().name(glyphs);
    default: return reportInHand(progress).name(glyphs);
  }
}

}  // namespace

SignalNote::SignalNote(const Terminal& term)
    : term_(term), glyphs_(localeGlyphs()), cleanup_(writeSignalLine) {}

SignalNote::~SignalNote() { gSignalLineInUse.store(-1, std::memory_order_release); }

void SignalNote::prepare(const RunProgress& progress) {
  std::string head =
      term_.leadBelowScreen(STDERR_FILENO) + "calloscn: " + fileInHand(progress, glyphs_) + ": ended by ";
  std::string tail = progress.step >= RunStep::checkingReports ? "; " + reportsClause(progress.reportsReplaced) : "";
  tail += '\n';
  if (head.size() + tail.size() > SignalLine::kCapacity) head.resize(SignalLine::kCapacity - tail.size());
  const int inUse = gSignalLineInUse.load(std::memory_order_relaxed);
  SignalLine& line = gSignalLines[inUse == 0 ? 1 : 0];
  std::memcpy(line.text, head.data(), head.size());
  std::memcpy(line.text + head.size(), tail.data(), tail.size());
  line.split = head.size();
  line.length = head.size() + tail.size();
  gSignalLineInUse.store(inUse == 0 ? 1 : 0, std::memory_order_release);
}

}  // namespace calloscn
