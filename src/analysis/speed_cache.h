#pragma once
// What each speed piece of a log means, worked out once per distinct piece:
// a log holds few of them, and every entry looks its piece up here.

#include <array>
#include <cstddef>
#include <cstdint>

#include "analysis/scan_observations.h"
#include "analysis/scan_settings.h"

namespace calloscn {

// What a speed piece means: its value and the slots whose rate it equals.
struct SpeedMatch {
  std::uint64_t key = 0;   // the piece's six characters, as speedKey reads them
  bool used = false;       // a piece was put in this place
  float baud = 0;
  std::uint8_t slots = 0;  // bit k: baudRates[k] equals baud (never set for baud 0)
  int firstSlot = -1;
};

// The speed as the slots of settings hold it.
SpeedMatch matchSpeed(const ScanSettings& settings, float baud);

struct SpeedCache {
  std::array<SpeedMatch, 256> places{};
  // For a run with observations: the entries of the piece at each place
  // since it was put in. Apart from the matches, so that the places of a
  // run that notes nothing are as small as they can be.
  std::array<std::int64_t, 256> notedCalls{};

  // The place of a speed piece, by its key.
  static std::size_t placeOf(std::uint64_t key) { return (key * 0x9E3779B97F4A7C15ull) >> 56; }

  // Gives the entries of the piece at place to the observations, as counted
  // or uncounted by whether a slot holds its speed. Two pieces may collide
  // on one place, so this is done whenever a piece is put in where another
  // was; the counts stay exact however many distinct speeds a log holds.
  void handOver(std::size_t place, ScanObservations& observations) {
    if (notedCalls[place] == 0) return;
    const SpeedMatch& speed = places[place];
    if (speed.slots == 0) {
      observations.noteSpeed(speed.baud, notedCalls[place]);
    } else {
      observations.noteCountedSpeed(speed.baud, notedCalls[place]);
    }
    notedCalls[place] = 0;
  }

  // Hands over the entries of every piece still in the cache.
  void handOverAll(ScanObservations& observations) {
    for (std::size_t place = 0; place < places.size(); ++place) handOver(place, observations);
  }
};

}  // namespace calloscn
