#pragma once
// What sets the colour bulletin apart from the plain one: a colour string for
// each of the nine colour roles, the colour reset at the end, and the block
// character of the graph. The plain palette's strings are all empty, so a
// bulletin laid out with it carries no colour at all.

#include <array>
#include <cstddef>
#include <string>

#include "reports/report_settings.h"

namespace calloscn {

// The nine colour roles, numbered as the colour choices of the configuration.
enum class ColourRole : std::size_t {
  title = 1,     // the title in the top border
  frame = 2,     // borders, corners and the frame bars of the graph
  block = 3,     // each block of the graph
  heading = 4,   // hour headings and the half-day line
  name = 5,      // the version text and the board's name
  summary = 6,   // the words of the summary line
  dayName = 7,   // the weekday names
  speed = 8,     // indent, labels and " Baud:" of the speed rows
  figure = 9,    // axis labels, every count and the two squares
};

struct BulletinPalette {
  std::array<std::string, 9> colours;  // roles 1 ... 9 as [0] ... [8]; empty: no colour
  std::string reset;                   // in front of the closing codes; empty: none
  char block = 0;                      // one bar cell of the graph

  // The role's colour string; an empty one simply adds nothing.
  const std::string& colour(ColourRole role) const {
    return colours[static_cast<std::size_t>(role) - 1];
  }
};

// No colour strings, no reset, and shaded blocks (178), which read as bars
// on a screen without colour.
BulletinPalette plainPalette();

// The configured colour strings and reset, and solid blocks (219), which
// the block colour fills edge to edge.
BulletinPalette colourPalette(const CodeStrings& codes);

}  // namespace calloscn
