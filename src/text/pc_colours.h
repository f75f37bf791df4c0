#pragma once
// The eight colours of the PC's text attribute and of ANSI's SGR sequences,
// the same colours in orders that swap two bits, one table for either way.

namespace calloscn {

// kPcAnsiColours[i] is the ANSI number of PC colour i, and the PC number of
// ANSI colour i: the PC counts blue as bit 0 and red as bit 2 (black, blue,
// green, cyan, red, magenta, brown, light grey), ANSI the other way round
// (black, red, green, yellow, blue, magenta, cyan, white).
inline constexpr int kPcAnsiColours[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The ANSI colour number (0 to 7) of PC colour pc (0 to 7).
constexpr int ansiColourOfPc(int pc) { return kPcAnsiColours[pc]; }

// The PC colour number (0 to 7) of ANSI colour ansi (0 to 7).
constexpr int pcColourOfAnsi(int ansi) { return kPcAnsiColours[ansi]; }

static_assert([] {
  for (int i = 0; i < 8; ++i) {
    if (pcColourOfAnsi(ansiColourOfPc(i)) != i) return false;
  }
  return true;
}(), "the colour table must be its own inverse");

}  // namespace calloscn
