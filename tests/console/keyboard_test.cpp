#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

namespace calloscn {
namespace {

// The pause is counted in ticks of the PC timer, 65536 periods of its
// 1193182 Hz clock each: 18 for every second and one more for every five
// seconds, rounded to the nearest tick.
struct PauseCase {
  int seconds;
  long long ticks;
  long long nanoseconds;  // ticks x 65536 / 1193182 s, to the nearest
};

TEST(KeyboardPause, TheWaitIsCountedInTicksOfThePcTimer) {
  const std::vector<PauseCase> cases = {
      {0, 0, 0},
      {1, 18, 988'657'221},            // 1179648 / 1193182 s
      {2, 36, 1'977'314'442},          // 0.4 of a tick more rounds away
      {3, 55, 3'020'897'063},          // 0.6 rounds up to one
      {5, 91, 4'998'211'505},
      {7, 127, 6'975'525'947},         // 1.4: one
      {8, 146, 8'019'108'569},         // 1.6: two
      {60, 1092, 59'978'538'060},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.seconds);
    EXPECT_EQ(pauseTicks(k.seconds), k.ticks);
    EXPECT_EQ(pauseNanoseconds(k.seconds), k.nanoseconds);
  }
}

}  // namespace
}  // namespace calloscn
