#include "console/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <memory>

#include "console/cp437.h"
#include "console/plain_output.h"
#include "console/screen_renderer.h"
#include "console/terminal_restore.h"

namespace calloscn {
namespace {

constexpr long long kFrameNanoseconds = 40'000'000;  // 25 frames a second
// One tick of the PC timer: 65536 periods of its 1193182 Hz clock.
constexpr double kTickSeconds = 65536.0 / 1193182.0;

long long nowNanoseconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

void sleepUntil(long long deadline) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(deadline / 1'000'000'000LL);
  ts.tv_nsec = static_cast<long>(deadline % 1'000'000'000LL);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the screen is gone; nothing more can be shown
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The window's size, or 25 x 80 when the terminal does not tell it.
WindowSize windowSize(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) return {ws.ws_row, ws.ws_col};
  return {};
}

}  // namespace

struct Terminal::State {
  int input = -1;
  int output = -1;
  bool inTty = false;
  bool outTty = false;
  std::unique_ptr<TerminalRestore> restore;  // null: no restore on signals
  GlyphTable glyphs;

  // Keyboard.
  termios saved{};
  bool haveSaved = false;
  bool raw = false;

  // What the terminal shows, as far as this program drew it.
  DrawnScreen drawn;
  std::uint64_t drawnVersion = ~std::uint64_t{0};
  long drawnBeeps = 0;
  long long lastFrame = 0;

  // Plain output.
  FilePlainText filePlainText;
  bool finished = false;

  void enterRaw() {
    if (!haveSaved || raw) return;
    termios t = saved;
    t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    // TCSANOW keeps keys typed before the start for the shell after the run.
    if (tcsetattr(input, TCSANOW, &t) == 0) raw = true;
    if (restore) restore->keyboardModesChanged(raw);
  }

  void leaveRaw() {
    if (!raw) return;
    tcsetattr(input, TCSANOW, &saved);
    raw = false;
    if (restore) restore->keyboardModesChanged(false);
  }
};

Terminal::Terminal() : Terminal(TerminalFiles{}) {}

Terminal::Terminal(const TerminalFiles& files) : state_(new State) {
  State& s = *state_;
  s.input = files.input;
  s.output = files.output;
  s.inTty = files.input >= 0 && isatty(files.input) == 1;
  s.outTty = files.output >= 0 && isatty(files.output) == 1;
  s.glyphs = glyphsFor(files.charset.empty() ? localeCharset() : files.charset);
  if (files.handleSignals && (s.inTty || s.outTty) && !TerminalRestore::held()) {
    s.restore = std::make_unique<TerminalRestore>(s.input, s.output);
  }
  if (s.inTty && tcgetattr(s.input, &s.saved) == 0) {
    s.haveSaved = true;
    if (s.restore) s.restore->keepKeyboardModes(s.saved);
    s.enterRaw();
  }
}

Terminal::~Terminal() {
  state_->leaveRaw();
  delete state_;
}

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
  if (seconds < 0 || (seconds == 0 && !s.inTty)) return;
  long long ticks = 18LL * seconds + std::llround(seconds / 5.0);
  long long start = nowNanoseconds(CLOCK_MONOTONIC);
  long long deadline = start + static_cast<long long>(std::llround(ticks * kTickSeconds * 1e9));
  if (!s.inTty) {
    sleepUntil(deadline);
    return;
  }
  // Keys waiting before the pause do not end it; a key that arrives during
  // it does, and is left unread for whatever reads the keyboard next.
  int before = 0;
  if (ioctl(s.input, FIONREAD, &before) != 0) return;
  for (;;) {
    int waiting = 0;
    if (ioctl(s.input, FIONREAD, &waiting) != 0 || waiting > before) return;
    before = std::min(before, waiting);
    long long timeout = 100'000'000;
    if (seconds > 0) {
      long long left = deadline - nowNanoseconds(CLOCK_MONOTONIC);
      if (left <= 0) return;
      timeout = std::min(timeout, left);
    }
    if (before == 0) {
      // Nothing waits: poll() sleeps until the first key.
      pollfd p{s.input, POLLIN, 0};
      int r = poll(&p, 1, static_cast<int>((timeout + 999'999) / 1'000'000));
      if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return;
    } else {
      // Typed-ahead keys keep poll() from sleeping; look again shortly.
      sleepUntil(nowNanoseconds(CLOCK_MONOTONIC) + std::min(timeout, 10'000'000LL));
    }
  }
}

void Terminal::awaitKeyPress() {
  State& s = *state_;
  if (!s.inTty) return;
  bool wasRaw = s.raw;
  s.enterRaw();
  sleepUntil(nowNanoseconds(CLOCK_MONOTONIC) + 200'000'000);
  tcflush(s.input, TCIFLUSH);
  char key = 0;
  while (::read(s.input, &key, 1) < 0 && errno == EINTR) {
  }
  if (!wasRaw) s.leaveRaw();
}

void Terminal::finish(const Console& con) {
  State& s = *state_;
  if (s.finished) return;
  s.finished = true;
  if (s.outTty) {
    show(con);
  } else {
    s.filePlainText.end();
    if (con.cleared) writeAll(s.output, plainLines(con, s.glyphs));
  }
  s.leaveRaw();
}

}  // namespace calloscn
