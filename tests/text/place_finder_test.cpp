/*
 * Checks a PlaceFinder that is fed bytes in forward order and reports, for byte offsets asked for
 * with want(), the line number, a window of text around the offset and the line's text. A table of
 * cases is run under several chunkings, since results must not depend on where one feed() stops
 * and the next begins. The calls run in a fixed order: want() before the offset's byte is fed,
 * feed() over the bytes, end() to close the last line, then take(). Separate tests take places
 * without end(), ask out of order, and crowd thousands of places onto one line.
 */
#include "text/place_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace calloscn {
namespace {

using namespace std::string_literals;

// What a place must hold, worked out by hand from the bytes.
struct Expected {
  // Counted from 1. CR LF counts as one line end, a lone CR or a lone LF as one each.
  std::uint64_t line;
  // The byte at the place with up to 60 bytes before it and 79 after it, all within the line. NULs
  // use up that window but are then dropped, so 70 NULs followed by "abX" give just "abX" for the
  // X.
  std::string text;
  // True when the line has more than 60 bytes before the place, NULs included, even if the bytes
  // left out were all NULs.
  bool cutBefore;
  bool cutAfter;
  // The line from its start, limited to its first 1024 bytes that are not NUL. It need not contain
  // the place: at offset 3000 of a long line it is still the first 1024 bytes.
  std::string lineText;
  // Independent of cutBefore and cutAfter: a 201-byte line cuts the window on both sides and yet
  // is whole here.
  bool lineCut;
};

// A place on a short line: its text is the whole line, and so is the
// line's text.
Expected onShortLine(std::uint64_t line, std::string text) { return {line, text, false, false, text, false}; }

std::string times(std::size_t n, char c) { return std::string(n, c); }

// One input with its expected results. places[k] belongs to offsets[k], and an empty optional
// means that nothing is found there. The offsets must not decrease, because the finder refuses one
// that is below an earlier one.
struct FinderCase {
  const char* what;
  std::string bytes;
  std::vector<std::uint64_t> offsets;
  std::vector<std::optional<Expected>> places;
  bool completeBeforeEnd;  // every place is final once the last byte is fed
};

const std::vector<FinderCase>& finderCases() {
  static const std::vector<FinderCase> cases = {
      {"CR LF lines", "one\r\ntwo\r\nthe X here\r\nfour\r\n", {14}, {onShortLine(3, "the X here")}, true},
      {"lone CRs", "one\rtwo\rthe X here\r", {12}, {onShortLine(3, "the X here")}, true},
      {"lone LFs", "one\ntwo\nthe X here\n", {12}, {onShortLine(3, "the X here")}, true},
      {"every kind of line end", "a\r\n\n\r\r\nb\n\rX", {10}, {onShortLine(7, "X")}, false},
      // Bytes 63 and 64: the CR ends one 64-byte block (and one 64-byte
      // chunk), the next byte starts the next, both before the place.
      {"CR LF across 64-byte blocks", times(63, 'a') + "\r\n" + times(70, 'b') + "\r\nY", {137},
       {onShortLine(3, "Y")}, false},
      {"a lone CR that ends a 64-byte block", times(63, 'a') + "\r" + times(70, 'b') + "\nY", {135},
       {onShortLine(3, "Y")}, false},
      {"the place on a CR, then on the LF after it", "ab\r\ncd", {2, 3}, {onShortLine(1, "ab"), onShortLine(2, "")},
       true},
      {"60 bytes before the place: whole", times(60, 'p') + "X\n", {60}, {onShortLine(1, times(60, 'p') + "X")}, true},
      {"61 bytes before the place: cut", times(61, 'p') + "X\n", {61},
       {Expected{1, times(60, 'p') + "X", true, false, times(61, 'p') + "X", false}}, true},
      {"the line ends where the text would be cut", "X" + times(79, 'q') + "\n", {0},
       {onShortLine(1, "X" + times(79, 'q'))}, true},
      {"one byte more is cut", "X" + times(80, 'q') + "\n", {0},
       {Expected{1, "X" + times(79, 'q'), false, true, "X" + times(80, 'q'), false}}, true},
      {"a long line, cut on both sides", times(100, 'p') + "X" + times(100, 'q') + "\n", {100},
       {Expected{1, times(60, 'p') + "X" + times(79, 'q'), true, true, times(100, 'p') + "X" + times(100, 'q'),
                 false}},
       true},
      {"NULs dropped from both texts", "ab\r\n\0d\0\0X\0y\r\n"s, {8}, {onShortLine(2, "dXy")}, true},
      {"NULs before the place still count as bytes before it", times(70, '\0') + "abX\r\n", {72},
       {Expected{1, "abX", true, false, "abX", false}}, true},
      {"NULs within a line, before and after the place",
       "ab" + times(3, '\0') + times(70, 'c') + "X" + times(3, '\0') + times(70, 'd') + "\r\n", {75},
       {Expected{1, times(60, 'c') + "X" + times(70, 'd'), true, false,
                 "ab" + times(70, 'c') + "X" + times(70, 'd'), false}},
       true},
      {"100000 NULs at the line's start", times(100000, '\0') + "aX\r\nb", {100001},
       {Expected{1, "aX", true, false, "aX", false}}, true},
      {"a line of 1024 bytes: whole", times(1000, 'p') + "X" + times(23, 'q') + "\r\n", {1000},
       {Expected{1, times(60, 'p') + "X" + times(23, 'q'), true, false, times(1000, 'p') + "X" + times(23, 'q'),
                 false}},
       true},
      {"a line of 1025 bytes: cut", times(1000, 'p') + "X" + times(24, 'q') + "\r\n", {1000},
       {Expected{1, times(60, 'p') + "X" + times(24, 'q'), true, false, times(1000, 'p') + "X" + times(23, 'q'),
                 true}},
       true},
      {"NULs are not counted in the line's 1024 bytes",
       times(1000, 'p') + times(100, '\0') + "X" + times(23, 'q') + "\r\n", {1100},
       {Expected{1, "X" + times(23, 'q'), true, false, times(1000, 'p') + "X" + times(23, 'q'), false}}, true},
      {"the place beyond the line's first 1024 bytes", times(3000, 'p') + "X" + times(10, 'q') + "\r\n", {3000},
       {Expected{1, times(60, 'p') + "X" + times(10, 'q'), true, false, times(1024, 'p'), true}}, true},
      {"several places on one line", times(100, 'p') + "X" + times(30, 'q') + "Y" + times(100, 'r') + "\n",
       {100, 131},
       {Expected{1, times(60, 'p') + "X" + times(30, 'q') + "Y" + times(48, 'r'), true, true,
                 times(100, 'p') + "X" + times(30, 'q') + "Y" + times(100, 'r'), false},
        Expected{1, times(29, 'p') + "X" + times(30, 'q') + "Y" + times(79, 'r'), true, true,
                 times(100, 'p') + "X" + times(30, 'q') + "Y" + times(100, 'r'), false}},
       true},
      {"places on several lines", "a,X\r\nbb,Y,Z\nc", {2, 8, 10},
       {onShortLine(1, "a,X"), onShortLine(2, "bb,Y,Z"), onShortLine(2, "bb,Y,Z")}, true},
      {"equal places", "one\r\ntwo X\r\n", {9, 9}, {onShortLine(2, "two X"), onShortLine(2, "two X")}, true},
      {"a place at offset 0", "Xyz\r\n", {0}, {onShortLine(1, "Xyz")}, true},
      {"places past the end: nothing", "ab\r\ncd", {4, 6, 100}, {onShortLine(2, "cd"), std::nullopt, std::nullopt},
       false},
      {"CTRL-Z ends the text", "X abc\x1a rest\r\n", {0}, {onShortLine(1, "X abc")}, true},
      {"the end of the file ends the text", "a\r\nX abc", {3}, {onShortLine(2, "X abc")}, false},
  };
  return cases;
}

// The ways the bytes are cut into chunks: whole, one by one, in 64-byte
// blocks and in chunks of random sizes.
enum class Chunks { whole, single, blocks, random };

// Cuts the bytes into consecutive pieces that join up to the input again. The generator is seeded
// afresh on each call, so a failing random run repeats exactly.
std::vector<std::string> chunksOf(const std::string& bytes, Chunks chunks) {
  std::vector<std::string> out;
  std::mt19937 random(20240611);
  // The minimum of 1 keeps the loop advancing, and sizes up to 150 let a chunk cover more than one
  // 64-byte block.
  std::uniform_int_distribution<std::size_t> size(1, 150);
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t n = bytes.size() - at;
    if (chunks == Chunks::single) n = 1;
    if (chunks == Chunks::blocks) n = std::min<std::size_t>(n, 64);
    if (chunks == Chunks::random) n = std::min(n, size(random));
    out.push_back(bytes.substr(at, n));
    at += n;
  }
  return out;
}

struct FoundPlaces {
  std::vector<std::optional<LinePlace>> places;
  bool completeBeforeEnd;
};

// Feeds the bytes in the chunks given, each from a buffer of its own (so
// that a read past a chunk's end is a read past its allocation). The
// places are asked for all at first, or each just before the chunk that
// holds it, as a reader of a stream asks for them.
FoundPlaces find(const FinderCase& c, Chunks chunks, bool askFirst) {
  PlaceFinder finder;
  std::size_t asked = 0;
  // Asks for the offsets below the bound that have not been asked for yet, continuing where the
  // last call stopped. want() must return the request's position in the order of asking, which is
  // what lets take()'s result be matched to the case by index.
  auto ask = [&](std::uint64_t below) {
    for (; asked < c.offsets.size() && c.offsets[asked] < below; ++asked) {
      EXPECT_EQ(finder.want(c.offsets[asked]), asked);
    }
  };
  if (askFirst) ask(UINT64_MAX);
  for (const std::string& chunk : chunksOf(c.bytes, chunks)) {
    // The bound is the offset just past this chunk, so a place is asked for before its own byte is
    // fed; one call later it would lie below fed() and get nothing. After askFirst there is
    // nothing left to ask here.
    ask(finder.fed() + chunk.size());
    const std::vector<unsigned char> own(chunk.begin(), chunk.end());
    finder.feed(own.data(), own.size());
  }
  EXPECT_EQ(finder.fed(), c.bytes.size());
  // Picks up offsets at or past the end of the bytes, such as 6 and 100 for a six-byte input,
  // which no chunk's bound reached.
  ask(UINT64_MAX);
  // Has to be read before end(), which makes the places final and so would hide whether the bytes
  // alone had settled them.
  const bool completeBeforeEnd = finder.complete();
  finder.end();
  EXPECT_TRUE(finder.complete());
  return {finder.take(), completeBeforeEnd};
}

// Runs each case in each of the six ways against the same expected values, so a difference between
// ways points to state lost at a chunk boundary. The size and has_value() checks are ASSERTs
// because the indexing and dereferencing after them rely on both.
TEST(PlaceFinder, PlacesWhateverTheChunks) {
  const struct {
    const char* what;
    Chunks chunks;
    bool askFirst;
  } ways[] = {
      {"whole", Chunks::whole, true},         {"one byte at a time", Chunks::single, true},
      {"64-byte chunks", Chunks::blocks, true}, {"random chunks", Chunks::random, true},
      {"one byte at a time, asked late", Chunks::single, false},
      {"random chunks, asked late", Chunks::random, false},
  };
  for (const FinderCase& c : finderCases()) {
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(c.what) + ", " + way.what);
      const FoundPlaces run = find(c, way.chunks, way.askFirst);
      EXPECT_EQ(run.completeBeforeEnd, c.completeBeforeEnd);
      ASSERT_EQ(run.places.size(), c.places.size());
      for (std::size_t k = 0; k < c.places.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(run.places[k].has_value(), c.places[k].has_value());
        if (!c.places[k]) continue;
        const LinePlace& got = *run.places[k];
        const Expected& want = *c.places[k];
        EXPECT_EQ(got.line, want.line);
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.cutBefore, want.cutBefore);
        EXPECT_EQ(got.cutAfter, want.cutAfter);
        EXPECT_EQ(got.lineText, want.lineText);
        EXPECT_EQ(got.lineCut, want.lineCut);
      }
    }
  }
}

// A place is final, and complete() says so, only when more bytes could
// change nothing of it; one taken before that is nothing.
TEST(PlaceFinder, CompleteOnlyWhenNoByteCanChangeAPlace) {
  // The X is at offset 3 and the CR at offset 6. Feeding 5 bytes stops after the "c", inside both
  // the line and the 79-byte window; 2 more bring the "d" and the CR. The LF is not needed for the
  // place to be final.
  const auto* bytes = reinterpret_cast<const unsigned char*>("ab,Xcd\r\nnext");
  PlaceFinder finder;
  EXPECT_TRUE(finder.complete()) << "nothing asked";
  EXPECT_EQ(finder.want(3), 0u);
  EXPECT_FALSE(finder.complete()) << "not reached";
  finder.feed(bytes, 5);
  EXPECT_FALSE(finder.complete()) << "the text goes on";
  finder.feed(bytes + 5, 2);
  EXPECT_TRUE(finder.complete()) << "the CR ends it";
  EXPECT_EQ(finder.fed(), 7u);
  const std::vector<std::optional<LinePlace>> places = finder.take();
  ASSERT_EQ(places.size(), 1u);
  ASSERT_TRUE(places[0].has_value());
  EXPECT_EQ(places[0]->text, "ab,Xcd");

  // The byte at offset 1 has been fed, but its line is still open, so take() keeps a slot for the
  // request and leaves it empty.
  PlaceFinder early;
  early.want(1);
  early.feed(bytes, 3);
  EXPECT_FALSE(early.complete());
  const std::vector<std::optional<LinePlace>> open = early.take();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_FALSE(open[0].has_value()) << "taken while still open";
}

// An offset below the bytes fed, or below one asked before, cannot be
// placed by a forward pass: it gets nothing, and the others are found.
TEST(PlaceFinder, AnOffsetOutOfOrderGetsNothing) {
  const std::string bytes = "one\r\ntwo\r\nthree\r\n";
  // Each refusal is provoked alone: 2 is refused when nothing has been fed, only for being below
  // 5, and 6 is above 5 but already among the 7 bytes fed. Refused requests still use up an index,
  // so offset 10 gets index 3, and they do not hold back complete().
  PlaceFinder finder;
  EXPECT_EQ(finder.want(5), 0u);
  EXPECT_EQ(finder.want(2), 1u);
  finder.feed(reinterpret_cast<const unsigned char*>(bytes.data()), 7);
  EXPECT_EQ(finder.want(6), 2u);
  EXPECT_EQ(finder.want(10), 3u);
  finder.feed(reinterpret_cast<const unsigned char*>(bytes.data()) + 7, bytes.size() - 7);
  EXPECT_TRUE(finder.complete());
  const std::vector<std::optional<LinePlace>> places = finder.take();
  ASSERT_EQ(places.size(), 4u);
  ASSERT_TRUE(places[0].has_value());
  EXPECT_EQ(places[0]->line, 2u);
  EXPECT_EQ(places[0]->text, "two");
  EXPECT_FALSE(places[1].has_value()) << "below one asked before";
  EXPECT_FALSE(places[2].has_value()) << "below the bytes fed";
  ASSERT_TRUE(places[3].has_value());
  EXPECT_EQ(places[3]->line, 3u);
  EXPECT_EQ(places[3]->text, "three");
}

// Thousands of places on one line, after a megabyte of NULs: every one
// shares the line's text.
TEST(PlaceFinder, ManyPlacesOnOneLine) {
  std::string bytes = times(1 << 20, '\0') + "a";
  for (int k = 0; k < 3000; ++k) bytes += ",X";
  bytes += "\r\nlast\r\n";
  PlaceFinder finder;
  // The "a" is at offset 2^20, the first comma at 2^20 + 1 and the first X at 2^20 + 2, with the
  // others two bytes apart.
  for (std::size_t k = 0; k < 3000; ++k) finder.want((1 << 20) + 2 + 2 * k);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t at = 0; at < bytes.size(); at += 4096) {
    finder.feed(data + at, std::min<std::size_t>(4096, bytes.size() - at));
  }
  EXPECT_TRUE(finder.complete());
  const std::vector<std::optional<LinePlace>> places = finder.take();
  ASSERT_EQ(places.size(), 3000u);
  // "a" and 512 times ",X" make 1025 bytes; resizing drops the last X, so the expected text ends
  // in a comma. The NULs before the "a" do not count towards the 1024.
  std::string lineText = "a";
  for (int k = 0; k < 512; ++k) lineText += ",X";
  lineText.resize(1024);
  // X number k has 2 + 2k bytes between the NULs and itself: 60 for k = 29, where the "a" is the
  // first byte of the window, and 62 for k = 30, where the window no longer reaches it.
  for (std::size_t k : {0u, 1u, 29u, 30u, 2999u}) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(places[k].has_value());
    EXPECT_EQ(places[k]->line, 1u);
    EXPECT_EQ(places[k]->lineText, lineText);
    EXPECT_TRUE(places[k]->lineCut);
  }
  auto repeat = [](std::string_view piece, int n) {
    std::string out;
    for (int k = 0; k < n; ++k) out += piece;
    return out;
  };
  // Of the 60 bytes before the first X, 58 are NULs and vanish, leaving "a,". The X and the 79
  // bytes after it are 40 times "X,".
  EXPECT_EQ(places[0]->text, "a," + repeat("X,", 40));
  EXPECT_TRUE(places[0]->cutBefore) << "the NULs are bytes of the line";
  EXPECT_TRUE(places[0]->cutAfter);
  // The 60 bytes before the last X are 30 times "X,", and the CR follows it directly, so nothing
  // is cut after it.
  EXPECT_EQ(places[2999]->text, repeat("X,", 30) + "X");
  EXPECT_TRUE(places[2999]->cutBefore);
  EXPECT_FALSE(places[2999]->cutAfter) << "the CR ends it";
}

}  // namespace
}  // namespace calloscn
