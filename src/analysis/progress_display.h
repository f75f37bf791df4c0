#pragma once
// The values of the scan's progress rows 10 to 20 as printing them for every
// entry would have left them, older characters beyond a shorter value
// included, to be shown only when someone may look (runctl/progress_screen.h).

#include <array>
#include <cstdint>
#include <string>

namespace calloscn {

// Printing the rows for every entry of a log of millions would cost more
// than the scan itself, so their values are kept here instead.
struct ProgressDisplay {
  // A row that is rewritten from a fixed column: the bytes that printing
  // has left there so far.
  // Values are at most 24 characters wide (a 64-bit count, a single in
  // exponent layout), so a row is held as three 8-byte words.
  struct Row {
    std::array<std::uint64_t, 3> words{};
    int length = 0;  // columns written so far, from the row's first column
  };

  bool sawEntry = false;      // row 10 has been printed at least once
  bool sawAccepted = false;   // rows 11 to 20 have been printed at least once
  bool lastWasAccepted = false;
  Row node, hour, baud;       // rows 18, 19, 20, from column 20

  // An entry was counted (row 10 shows the new count).
  void entrySeen() { sawEntry = true; lastWasAccepted = false; }
  // A print form held in place, for the values rewritten with every entry.
  struct Form {
    std::array<std::uint64_t, 3> words{};  // the characters, zero beyond length
    std::array<std::uint64_t, 3> mask{};   // all ones over the characters
    int length = 0;
  };
  static Form formOf(const std::string& text);

  // An accepted entry: rows 11 to 20 show it. baudForm is the print form of
  // its speed.
  void entryAccepted(int node, int hour, const Form& baudForm);

  // The display as it stands after this one's entries and then those of
  // later, a display that began with none: the entries of a log scanned in
  // parts show as those of the whole log would.
  void append(const ProgressDisplay& later);
};

}  // namespace calloscn
