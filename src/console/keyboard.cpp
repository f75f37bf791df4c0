#include "console/keyboard.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "console/monotonic_clock.h"
#include "console/terminal_restore.h"

namespace calloscn {
namespace {

// One tick of the PC timer: its 1193182 Hz clock divided by 65536, about
// 18.2 ticks a second. The waits count these ticks, as the board's
// operators know the pause's length: they set it in seconds as the PC
// counted them, in whole ticks.
constexpr double kTickSeconds = 65536.0 / 1193182.0;
// The 0.2 of 18.2 ticks a second is counted as one tick for each five
// seconds, rounded to the nearest.
constexpr long long kWholeTicksPerSecond = 18;
constexpr double kSecondsPerExtraTick = 5.0;

// poll() sleeps at most this long at a time. Whether a new key came is
// decided by the count of waiting keys, not by poll() waking, so a wait
// counts them again at least ten times a second whatever poll() does.
constexpr long long kKeyPollNanoseconds = 100 * kNanosecondsPerMillisecond;
// While typed-ahead keys wait unread, poll() does not sleep; the count of
// waiting keys is looked at again after this short sleep instead, soon
// enough for a new key to end the wait at once to a person's eye.
constexpr long long kTypedAheadPollNanoseconds = 10 * kNanosecondsPerMillisecond;
// The short pause before the failure report's key is awaited: keys on
// their way as the report appears (a key still held down, say) arrive in it
// and are discarded with the rest, so that only a key pressed after the
// prompt answers it.
constexpr long long kPromptSettleNanoseconds = 200 * kNanosecondsPerMillisecond;

}  // namespace

long long pauseTicks(int seconds) {
  return kWholeTicksPerSecond * seconds + std::llround(seconds / kSecondsPerExtraTick);
}

long long pauseNanoseconds(int seconds) {
  return static_cast<long long>(std::llround(pauseTicks(seconds) * kTickSeconds * 1e9));
}

Keyboard::Keyboard(int input, TerminalRestore* restore) : input_(input), restore_(restore) {
  if (input_ >= 0 && tcgetattr(input_, &saved_) == 0) {
    haveSaved_ = true;
    if (restore_) restore_->keepKeyboardModes(saved_);
    enterRaw();
  }
}

Keyboard::~Keyboard() { leaveRaw(); }

// Keys are neither echoed nor held back for line editing, so that a key
// pressed during the one pause of the run ends it at once and leaves no
// letter on the screen; the modes from before are set again at the end.
void Keyboard::enterRaw() {
  if (!haveSaved_ || raw_) return;
  termios t = saved_;
  t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  // TCSANOW keeps keys typed before the start for the shell after the run.
  if (tcsetattr(input_, TCSANOW, &t) == 0) raw_ = true;
  if (restore_) restore_->keyboardModesChanged(raw_);
}

void Keyboard::leaveRaw() {
  if (!raw_) return;
  tcsetattr(input_, TCSANOW, &saved_);
  raw_ = false;
  if (restore_) restore_->keyboardModesChanged(false);
}

void Keyboard::waitForKey(int seconds) {
  if (seconds < 0 || (seconds == 0 && input_ < 0)) return;
  long long start = nowNanoseconds(CLOCK_MONOTONIC);
  long long deadline = start + pauseNanoseconds(seconds);
  if (input_ < 0) {
    sleepUntil(deadline);
    return;
  }
  // Keys waiting before the pause do not end it; a key that arrives during
  // it does, and is left unread for whatever reads the keyboard next.
  int before = 0;
  if (ioctl(input_, FIONREAD, &before) != 0) return;
  for (;;) {
    int waiting = 0;
    if (ioctl(input_, FIONREAD, &waiting) != 0 || waiting > before) return;
    before = std::min(before, waiting);
    long long timeout = kKeyPollNanoseconds;
    if (seconds > 0) {
      long long left = deadline - nowNanoseconds(CLOCK_MONOTONIC);
      if (left <= 0) return;
      timeout = std::min(timeout, left);
    }
    if (before == 0) {
      // Nothing waits: poll() sleeps until the first key.
      pollfd p{input_, POLLIN, 0};
      int r = poll(&p, 1, static_cast<int>((timeout + kNanosecondsPerMillisecond - 1) / kNanosecondsPerMillisecond));
      if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return;
    } else {
      // Typed-ahead keys keep poll() from sleeping; look again shortly.
      sleepUntil(nowNanoseconds(CLOCK_MONOTONIC) + std::min(timeout, kTypedAheadPollNanoseconds));
    }
  }
}

void Keyboard::awaitKeyPress() {
  if (input_ < 0) return;
  bool wasRaw = raw_;
  enterRaw();
  sleepUntil(nowNanoseconds(CLOCK_MONOTONIC) + kPromptSettleNanoseconds);
  tcflush(input_, TCIFLUSH);
  char key = 0;
  while (::read(input_, &key, 1) < 0 && errno == EINTR) {
  }
  if (!wasRaw) leaveRaw();
}

}  // namespace calloscn
