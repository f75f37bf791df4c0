#include "console/terminal.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "text/cp437.h"
#include "console/keyboard.h"
#include "console/monotonic_clock.h"
#include "console/plain_output.h"
#include "console/screen_renderer.h"
#include "console/terminal_restore.h"

namespace calloscn {
namespace {

// Frames are drawn at most 25 times a second: as fast as the eye follows
// the progress display, and seldom enough that drawing costs the scan of a
// long caller log next to nothing.
constexpr long long kFrameNanoseconds = 40 * kNanosecondsPerMillisecond;

// Whether two descriptors are the same terminal device, as a program's
// standard output and error are when both go to the user's window.
bool sameTerminal(int a, int b) {
  struct stat sa {}, sb {};
  return isatty(a) == 1 && isatty(b) == 1 && fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev;
}

// The window's size, or 25 x 80 when the terminal does not tell it.
WindowSize windowSize(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) return {ws.ws_row, ws.ws_col};
  return {};
}

}  // namespace

// On a terminal the console is shown in the locale's character set (code
// page 437 converted), colours as SGR, only changed cells redrawn, and the
// modes are restored at the end and when the run is interrupted.
struct Terminal::State {
  explicit State(const TerminalFiles& files);

  int output;
  bool quiet;
  bool inTty;   // a keyboard is read; never when quiet
  bool outTty;  // the screen is drawn; never when quiet
  GlyphTable glyphs;

  // Declared before the keyboard, which tells it of mode changes: the
  // keyboard's modes are set back first, then the handlers removed.
  std::unique_ptr<TerminalRestore> restore;  // null: no restore on signals
  Keyboard keyboard;

  // The screen.
  DrawnScreen drawn;
  std::uint64_t drawnVersion = ~std::uint64_t{0};
  long drawnBeeps = 0;
  long long lastFrame = 0;

  // Plain output.
  FilePlainText filePlainText;
  bool finished = false;
  bool belowScreen = false;  // a message has moved the cursor below the screen
};

Terminal::State::State(const TerminalFiles& files)
    : output(files.output),
      quiet(files.quiet),
      inTty(!files.quiet && files.input >= 0 && isatty(files.input) == 1),
      outTty(!files.quiet && files.output >= 0 && isatty(files.output) == 1),
      glyphs(files.charset.empty() ? localeGlyphs() : glyphsFor(files.charset)),
      restore(files.handleSignals && (inTty || outTty) && !TerminalRestore::held()
                  ? std::make_unique<TerminalRestore>(files.input, files.output)
                  : nullptr),
      keyboard(inTty ? files.input : -1, restore.get()) {}

Terminal::Terminal() : Terminal(TerminalFiles{}) {}

Terminal::Terminal(const TerminalFiles& files) : state_(std::make_unique<State>(files)) {}

Terminal::~Terminal() = default;

bool Terminal::outputIsTerminal() const { return state_->outTty; }

bool Terminal::inputIsTerminal() const { return state_->inTty; }

void Terminal::frame(const Console& con) {
  State& s = *state_;
  if (!s.outTty || (con.version == s.drawnVersion && con.beeps == s.drawnBeeps)) return;
  if (nowNanoseconds(CLOCK_MONOTONIC_COARSE) - s.lastFrame < kFrameNanoseconds) return;
  show(con);
}

void Terminal::show(const Console& con) {
  State& s = *state_;
  s.lastFrame = nowNanoseconds(CLOCK_MONOTONIC_COARSE);
  s.drawnVersion = con.version;
  long newBeeps = con.beeps - s.drawnBeeps;
  s.drawnBeeps = con.beeps;
  if (!s.outTty) return;  // without a terminal nobody sees frames or hears bells
  std::string out;
  // Before the program first clears the screen, the terminal shows what it
  // showed before the run; the console's blank cells are not drawn over it.
  if (con.cleared) {
    out = renderScreen(s.drawn, con, windowSize(s.output), s.glyphs);
    if (s.restore && s.drawn.cleared) s.restore->screenDrawn();
  }
  for (long i = 0; i < newBeeps; ++i) out += '\a';
  writeAll(s.output, out);
}

void Terminal::writePlain(std::string_view cp437Bytes) {
  State& s = *state_;
  if (s.quiet) return;
  if (s.outTty) {
    writeAll(s.output, terminalPlainText(cp437Bytes, s.glyphs));
  } else {
    writeAll(s.output, s.filePlainText.convert(cp437Bytes, s.glyphs));
  }
}

void Terminal::pauseForKey(const Console& con, int seconds) {
  State& s = *state_;
  if (!s.outTty) return;
  show(con);
  s.keyboard.waitForKey(seconds);
}

void Terminal::awaitKeyPress() { state_->keyboard.awaitKeyPress(); }

void Terminal::finish(const Console& con) {
  State& s = *state_;
  if (s.finished) return;
  s.finished = true;
  if (s.outTty) {
    show(con);
  } else if (!s.quiet) {
    s.filePlainText.end();
    if (con.cleared) writeAll(s.output, plainLines(con, s.glyphs));
  }
  s.keyboard.leaveRaw();
}

std::string Terminal::leadBelowScreen(int fd) const {
  const State& s = *state_;
  if (s.belowScreen || !s.outTty || !s.drawn.cleared || !sameTerminal(fd, s.output)) return {};
  // The screen fills the window's rows from the top, as many as fit; the
  // line end after its last row opens a fresh line under it.
  return "\x1b[" + std::to_string(s.drawn.rows) + ";1H\r\n";
}

// When fd shows on the same terminal as the screen and a screen was drawn,
// the first such message starts on a fresh line below its last row (which
// may scroll the screen's top row away); otherwise the text is written as
// it is, at the terminal's cursor or into the file.
void Terminal::writeBelowScreen(int fd, std::string_view text) {
  if (text.empty()) return;  // nothing to say: the cursor stays where it is
  std::string out = leadBelowScreen(fd);
  if (!out.empty()) state_->belowScreen = true;
  out += text;
  writeAll(fd, out);
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the screen is gone; nothing more can be shown
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace calloscn
