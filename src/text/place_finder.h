#pragma once
// The places (text/line_place.h) of bytes of a text file, found in one
// forward pass over its bytes fed in order, in chunks of any size, with the
// bytes asked for before the pass reaches them: the one way the program
// finds a place, whether the file can be read again or only once.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text/line_place.h"

namespace calloscn {

class PlaceFinder {
 public:
  // Asks for the place of the byte at file offset `offset`; offsets are
  // asked in ascending order (equal ones allowed) and never below fed().
  // Returns its index among those asked. One asked out of that order, or
  // after end(), gets nothing.
  std::size_t want(std::uint64_t offset);
  // The file's next bytes.
  void feed(const unsigned char* data, std::size_t size);
  // No byte follows those fed: the texts still open end there.
  void end();
  // Every place asked for is final: more bytes change none.
  bool complete() const;
  // The bytes fed so far.
  std::uint64_t fed() const;
  // The places asked for, in the order asked, and the finder forgets them;
  // nothing for a byte never fed, or for one whose place more bytes could
  // still change (taken before complete() and without end()).
  std::vector<std::optional<LinePlace>> take();

 private:
  enum class Stage : std::uint8_t { waiting, open, done, none };
  struct Asked {
    std::uint64_t offset = 0;
    Stage stage = Stage::waiting;
    LinePlace place;        // all but the line's text, which its line holds
    std::size_t line = 0;   // its entry in lines_
  };
  // The text of a line from its start, which every place asked for on it
  // shares.
  struct Line {
    std::uint64_t start = 0;
    std::string text;
    bool cut = false;
    bool done = false;
  };

  void advanceOpen(const unsigned char* data, std::size_t size);
  void count(const unsigned char* data, std::size_t size);
  void openHere();

  std::vector<Asked> asked_;
  std::vector<Line> lines_;
  std::size_t nextWaiting_ = 0;          // the first asked place the pass has not reached
  std::vector<std::size_t> openTexts_;   // the asked places whose text is still taking bytes
  bool lineOpen_ = false;                // lines_.back() is still taking bytes
  std::uint64_t lastWanted_ = 0;
  bool ended_ = false;

  // The pass: the bytes fed, the line they end in and what is known of it.
  std::uint64_t fed_ = 0;
  std::uint64_t line_ = 1;
  std::uint64_t lineStart_ = 0;
  bool afterReturn_ = false;  // the last byte fed is a CR
  std::string head_;          // the unfinished line's first non-NUL bytes, up to kLineTextLimit
  bool headOver_ = false;     // the unfinished line holds a non-NUL byte after those
  unsigned char tail_[kPlaceTextBefore] = {};  // its last raw bytes, up to kPlaceTextBefore
  std::size_t tailSize_ = 0;
};

}  // namespace calloscn
