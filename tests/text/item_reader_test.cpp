#include "text/item_reader.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <random>

#include "support/run_errors.h"
#include "text/number_forms.h"
#include "system/run_error.h"
#include "system/sysio.h"
#include "support/temp_files.h"

namespace calloscn {
namespace {

using namespace std::string_literals;
using testing::errorOf;
using testing::expectRunError;
using testing::TempDir;
using testing::writeFile;

// One read and what it must give. A number of 0 in `error` means success.
struct Read {
  enum Kind { kText, kInteger, kSingle, kDouble, kAtEnd } kind;
  std::string text = {};
  double number = 0;
  int error = 0;
};

Read text(std::string s) { return {Read::kText, std::move(s)}; }
Read integer(double v) { return {Read::kInteger, {}, v}; }
Read single(double v) { return {Read::kSingle, {}, v}; }
Read dbl(double v) { return {Read::kDouble, {}, v}; }
Read fails(Read::Kind kind, int error) { return {kind, {}, 0, error}; }
Read atEnd(bool answer) { return {Read::kAtEnd, {}, answer ? 1.0 : 0.0}; }

struct Case {
  std::string bytes;
  std::vector<Read> reads;  // atEnd() is true after the last of them
  std::string note = {};
};

// Carries out the reads of a case on a file holding its bytes.
void runCase(const Case& c) {
  SCOPED_TRACE(::testing::PrintToString(c.bytes) + " " + c.note);
  TempDir dir;
  writeFile(dir / "items.txt", c.bytes);
  ItemReader reader;
  reader.open(dir / "items.txt");
  for (size_t i = 0; i < c.reads.size(); ++i) {
    SCOPED_TRACE("read " + std::to_string(i + 1));
    const Read& r = c.reads[i];
    try {
      switch (r.kind) {
        case Read::kText: EXPECT_EQ(reader.readText(), r.text); break;
        case Read::kInteger: EXPECT_EQ(reader.readInteger(), r.number); break;
        case Read::kSingle: EXPECT_EQ(reader.readSingle(), static_cast<float>(r.number)); break;
        case Read::kDouble: EXPECT_EQ(reader.readDouble(), r.number); break;
        case Read::kAtEnd: EXPECT_EQ(reader.atEnd(), r.number != 0); break;
      }
      EXPECT_EQ(r.error, 0) << "expected error " << r.error;
    } catch (const RunError& e) {
      EXPECT_EQ(e.number, r.error);
    }
  }
  EXPECT_TRUE(reader.atEnd());
}

// A closed reader answers every read with "Bad file name or number".
bool isClosed(ItemReader& reader) { return errorOf([&] { reader.atEnd(); }) == 52; }

std::string lfOnly(std::string bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) out += bytes[i];
  return out;
}

// The examples every configuration relies on, with CR LF line ends.
const std::vector<Case> kExamples = {
    {"MYBOARD\r\n", {text("MYBOARD")}},
    {"  My Board  \r\n", {text("My Board")}},
    {"Smith, John\r\n", {text("Smith"), text("John")}},
    {"\"Smith, John\"\r\n", {text("Smith, John")}},
    {"\"abc\"def\r\n", {text("abc"), text("def")}},
    {"C:\\LOGS\\CALLS.TXT\r\n", {text("C:\\LOGS\\CALLS.TXT")}},
    {"\r\n", {text("")}},
    {"\r\n", {integer(0)}},
    {"12\r\n", {integer(12)}},
    {"2400 9600\r\n", {single(2400), single(9600)}},
    {"2400,,9600\r\n", {single(2400), single(0), single(9600)}},
    {"  7  ,  8\r\n", {integer(7), integer(8)}},
    {"2.5\r\n", {integer(2)}},
    {"40000\r\n", {fails(Read::kInteger, 6)}},
    {"abc\r\n", {integer(0)}},
    {"12\t34\r\n", {integer(1234)}},
};

TEST(ItemReaderExamples, CrLfFiles) {
  for (const Case& c : kExamples) runCase(c);
}

// Changed behaviour: a file written on this system ends its lines with LF
// alone, and every example reads the same from it.
TEST(ItemReaderExamples, LfOnlyFilesReadTheSame) {
  for (Case c : kExamples) {
    c.bytes = lfOnly(c.bytes);
    c.note = "(LF line ends)";
    runCase(c);
  }
}

TEST(ItemReader, ScanRules) {
  const std::vector<Case> cases = {
      // Changed behaviour: a lone LF ends an item as CR LF does (the
      // original run the lines together into 1234 and "abcdef").
      {"12\n34\n", {integer(12), integer(34)}, "changed: LF ends an item"},
      {"abc\ndef\n", {text("abc"), text("def")}, "changed: LF ends an item"},
      {"a,\nb\n", {text("a"), text(""), text("b")}, "changed: LF ends an item"},
      {"7 \n8\n", {integer(7), integer(8)}, "changed: LF after a number and a blank"},
      {"\"x\"\n\"y\"\n", {text("x"), text("y")}, "changed: LF after a quoted item"},
      {"\"a\nb\r\nc\",d\n", {text("a\nb\r\nc"), text("d")}, "line ends inside quotes stay"},
      // The LF ends its item as CR LF would; the CR after it then ends an
      // empty item, as a CR after CR LF does.
      {"a\n\rb", {text("a"), text(""), text("b")}, "changed: LF CR is two line ends"},
      {"1\n\r2", {integer(1), integer(0), integer(2)}, "changed: LF CR is two line ends"},
      // CR alone ends a line, and a CR LF counts once.
      {"a\rb\r", {text("a"), text("b")}},
      {"a\r\r\nb", {text("a"), text(""), text("b")}},
      // The end of the file.
      {"", {atEnd(true), fails(Read::kText, 62)}},
      {"a,b", {text("a"), text("b")}},
      {"a\r\n\r\n", {text("a"), atEnd(false), text(""), atEnd(true)}},
      {"ab\r\n   ", {text("ab"), atEnd(false), fails(Read::kText, 62)}},
      {"ab\r\n   ", {text("ab"), fails(Read::kInteger, 62)}},
      {"ab\x1a" "cd\r\n", {text("ab"), atEnd(true), fails(Read::kText, 62)}},
      {"ab\r\x1a\ncd", {text("ab"), atEnd(true)}},
      {"\x1a" "ab", {atEnd(true), fails(Read::kText, 62)}},
      {"\"ab\x1a" "cd\"", {text("ab")}},
      {"12\x1a" "34", {integer(12)}},
      // Quotes.
      {"\"ab\r\ncd\r\n", {text("ab\r\ncd\r\n")}, "no closing quote: to the end"},
      {"\"x\"  ,y", {text("x"), text("y")}},
      {"\"x\" \r\ny", {text("x"), text("y")}},
      {"  \"  x  \"", {text("  x  ")}},
      {"a\"b\"c\r\n", {text("a\"b\"c")}},
      {"\t\"Smith, John\"\r\n", {text("Smith"), text("John\"")}},
      {"\t\"abc\"def\r\n", {text("abc")}},
      {"\"\"\r\n", {text("")}},
      // Blanks, tabs and NULs.
      {"\t\tMy  Board\t  \r\n", {text("My  Board\t")}},
      {"a\0b\r\n"s, {text("ab")}},
      {"\0  ab \r\n"s, {text("ab")}},
      {"\"a\0b\"\r\n"s, {text("ab")}},
      {"\0\r\n"s, {text("")}},
      {"1\0002\r\n"s, {integer(12)}},
      // Numbers.
      {"-32768,32767\r\n", {integer(-32768), integer(32767)}},
      {"32767.5\r\n", {fails(Read::kInteger, 6)}},
      {"-2.5,3.5\r\n", {integer(-2), integer(4)}},
      {"1.5E3 2D-2\r\n", {dbl(1500), dbl(0.02)}},
      {"1E39\r\n", {fails(Read::kSingle, 6)}},
      {"1E400\r\n", {fails(Read::kDouble, 6)}},
      {"70000%\r\n5%\r\n", {fails(Read::kInteger, 13), integer(5)}},
      {"\"12\"\r\n", {integer(0)}},
      {"12abc 7\r\n", {integer(12), integer(7)}},
      {"2400   \r\n", {single(2400)}},
      // A text read and a number read of the same bytes differ at blanks.
      {"12 34\r\n12 34\r\n", {text("12 34"), integer(12), integer(34)}},
  };
  for (const Case& c : cases) runCase(c);
}

TEST(ItemReader, ItemsUpToTheTextLimit) {
  std::string longest(32767, 'a');
  runCase({longest + "\r\n" + longest, {text(longest), text(longest)}});
}

// An overlong item is refused as soon as it passes the limit; the reader
// stays open and goes on from the byte after the one refused.
TEST(ItemReader, OverlongItemIsIllegalFunctionCall) {
  std::string line(40000, 'a');
  runCase({line + "\r\nok\r\n",
           {fails(Read::kText, 5), text(std::string(40000 - 32768, 'a')), text("ok")}});
  runCase({"\"" + line + "\"\r\n",
           {fails(Read::kText, 5), text(std::string(40000 - 32768, 'a') + "\"")},
           "quoted"});
  runCase({std::string(40000, '1') + ",2", {fails(Read::kDouble, 5), text(std::string(7232, '1')),
                                            integer(2)}, "number"});
}

TEST(ItemReader, NulsDoNotCountTowardsTheLimit) {
  std::string bytes;
  for (int i = 0; i < 32767; ++i) bytes += "a\0"s;
  runCase({bytes, {text(std::string(32767, 'a'))}});
}

TEST(ItemReader, TextViewMatchesText) {
  TempDir dir;
  writeFile(dir / "log.txt", "first, second\r\n\"quo\0ted\"\r\n"s);
  ItemReader reader;
  reader.open(dir / "log.txt");
  EXPECT_EQ(reader.readTextView(), "first");
  EXPECT_EQ(reader.readTextView(), "second");
  EXPECT_EQ(reader.readTextView(), "quoted");
  EXPECT_TRUE(reader.atEnd());
}

// Where a place of the file lies: the line, counted as the reader ends
// lines, and the line's text around the place. Each case finds the first
// "X" in the items (or the plain stretches) as the reader gives them.
struct PlaceCase {
  const char* what;
  std::string bytes;
  bool stretch;  // look in takePlainStretch's stretches, else in items
  std::uint64_t line;
  std::string text;
  bool cutBefore = false;
  bool cutAfter = false;
};

std::optional<LinePlace> placeOfX(const std::string& bytes, bool stretch) {
  TempDir dir;
  writeFile(dir / "log.txt", bytes);
  ItemReader reader;
  reader.open(dir / "log.txt");
  for (;;) {
    if (stretch) {
      const std::string_view s = reader.takePlainStretch();
      if (s.find('X') != std::string_view::npos) return reader.placeOf(s.data() + s.find('X'));
      if (!s.empty()) continue;
    }
    if (reader.atEnd()) return std::nullopt;
    const std::string_view item = reader.readTextView();
    if (item.find('X') != std::string_view::npos) return reader.placeOf(item.data() + item.find('X'));
  }
}

TEST(ItemReader, PlaceOfAByteItReturned) {
  // Items of 99 bytes, the bytes before a place that the second look
  // (64 KiB at a time) or the reader's refill (256 KiB) must cross.
  auto items = [](std::size_t size) {
    std::string bytes;
    while (bytes.size() < size) bytes += bytes.size() % 100 == 99 ? ',' : 'a';
    return bytes;
  };
  const std::string chunk = items(65535);
  const std::string refill = items(262140);
  const std::vector<PlaceCase> cases = {
      {"CR LF lines", "one\r\ntwo\r\nthe X here\r\nfour\r\n", false, 3, "the X here"},
      {"LF lines", "one\ntwo\nthe X here\nfour\n", true, 3, "the X here"},
      {"lone CRs", "one\rtwo\rthe X here\r", false, 3, "the X here"},
      {"every kind of line end", "a\r\n\n\r\r\nb\n\rX", false, 7, "X"},
      {"the second item of a line", "first,second X,third\r\nnext\r\n", false, 1, "first,second X,third"},
      {"a quoted item across a line end", "\"one\r\ntwo X\"\r\n", false, 2, "two X\""},
      {"CR LF split between two looks", chunk + "\r\nX\r\n", false, 2, "X"},
      {"a lone CR at the end of a look", chunk + "\rX\r\n", false, 2, "X"},
      {"NULs before the place, in a copied item", "ab\r\n\0d\0\0X\0y\r\n"s, false, 2, "dXy"},
      {"an item across a refill of the buffer", refill + "\r\n0123456789X\r\n", false, 2, "0123456789X"},
      {"a long line, cut on both sides", std::string(100, 'p') + "X" + std::string(100, 'q') + "\n", true, 1,
       std::string(60, 'p') + "X" + std::string(79, 'q'), true, true},
      {"the line ends where the text would be cut", "X" + std::string(79, 'q') + "\n", true, 1,
       "X" + std::string(79, 'q')},
      {"one byte more is cut", "X" + std::string(80, 'q') + "\n", true, 1, "X" + std::string(79, 'q'), false, true},
      {"CTRL-Z ends the text", "X abc\x1a rest\r\n", false, 1, "X abc"},
      {"the end of the file ends the text", "a\r\nX abc", false, 2, "X abc"},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<LinePlace> place = placeOfX(c.bytes, c.stretch);
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->line, c.line);
    EXPECT_EQ(place->text, c.text);
    EXPECT_EQ(place->cutBefore, c.cutBefore);
    EXPECT_EQ(place->cutAfter, c.cutAfter);
  }
}

// The line's own text from its start, up to kLineTextLimit (1024) bytes,
// beside the text around the place.
TEST(ItemReader, PlaceHoldsTheLineFromItsStart) {
  const struct {
    const char* what;
    std::string bytes;
    bool stretch;
    std::string lineText;
    bool lineCut;
  } cases[] = {
      {"a short line", "one\r\nhead,the X here\r\nfour\r\n", false, "head,the X here", false},
      {"the place far into its line", std::string(500, 'p') + "X" + std::string(300, 'q') + "\n", true,
       std::string(500, 'p') + "X" + std::string(300, 'q'), false},
      {"1024 bytes: whole", std::string(1000, 'p') + "X" + std::string(23, 'q') + "\r\n", false,
       std::string(1000, 'p') + "X" + std::string(23, 'q'), false},
      {"1025 bytes: cut", std::string(1000, 'p') + "X" + std::string(24, 'q') + "\r\n", false,
       std::string(1000, 'p') + "X" + std::string(23, 'q'), true},
      {"1024 bytes and NULs, which are not counted",
       std::string(1000, 'p') + std::string(100, '\0') + "X" + std::string(23, 'q') + "\r\n", false,
       std::string(1000, 'p') + "X" + std::string(23, 'q'), false},
      {"the place beyond the first 1024 bytes", std::string(3000, 'p') + "X" + std::string(10, 'q') + "\r\n", false,
       std::string(1024, 'p'), true},
      {"the end of the file ends the line", "a\r\nX" + std::string(2100, 'q'), true,
       "X" + std::string(1023, 'q'), true},
      {"CTRL-Z ends the line", "X abc\x1a rest\r\n", false, "X abc", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<LinePlace> place = placeOfX(c.bytes, c.stretch);
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->lineText, c.lineText);
    EXPECT_EQ(place->lineCut, c.lineCut);
  }
}

TEST(ItemReader, NoPlaceForBytesItDidNotReturn) {
  TempDir dir;
  writeFile(dir / "log.txt", "a,b\r\n");
  ItemReader reader;
  EXPECT_FALSE(reader.placeOf("a").has_value()) << "not open";
  reader.open(dir / "log.txt");
  const std::string elsewhere = "a";
  EXPECT_FALSE(reader.placeOf(elsewhere.data()).has_value());
  const std::string_view a = reader.readTextView();
  EXPECT_EQ(reader.placeOf(a.data())->line, 1u);
  reader.close();
  EXPECT_FALSE(reader.placeOf(a.data()).has_value()) << "closed";
}

// The places of many bytes at once, as a lenient scan asks for those of
// the entries it left out: the same as each found alone, found in one pass
// over the file (the line count would otherwise read it again for each).
TEST(ItemReader, PlacesOfManyOffsetsInOnePass) {
  // Lines of every kind of line end, some with NULs, some long, an X in
  // every third; over 1 MB, so that the pass crosses many looks.
  std::string bytes;
  std::vector<std::uint64_t> lines;  // of each X, counted here
  std::vector<std::string> texts;
  const char* ends[] = {"\r\n", "\n", "\r"};
  std::uint64_t line = 1;
  for (int k = 0; bytes.size() < 1200000; ++k) {
    std::string text = "entry " + std::to_string(k) + std::string(static_cast<std::size_t>(k % 70), '-');
    if (k % 3 == 0) {
      bytes += "head " + std::string(k % 5 == 0 ? 1 : 0, '\0') + "X " + text;
      lines.push_back(line);
      texts.push_back(std::string("head X ") + text);
    } else {
      bytes += text;
    }
    bytes += ends[k % 3];
    ++line;
  }
  TempDir dir;
  writeFile(dir / "log.txt", bytes);
  ItemReader reader;
  reader.open(dir / "log.txt");
  std::vector<std::uint64_t> offsets;
  std::vector<std::optional<LinePlace>> alone;
  while (!reader.atEnd()) {
    const std::string_view item = reader.readTextView();
    if (item.find('X') == std::string_view::npos) continue;
    const char* x = item.data() + item.find('X');
    offsets.push_back(reader.offsetOf(x).value());
    if (alone.size() < 50) alone.push_back(reader.placeOf(x));
  }
  ASSERT_EQ(offsets.size(), lines.size());

  SysCallsGuard guard;
  static int reads;
  reads = 0;
  sysCalls().pread = [](int fd, void* buf, size_t count, off_t offset) {
    ++reads;
    return ::pread(fd, buf, count, offset);
  };
  const std::vector<std::optional<LinePlace>> places = reader.placesOf(offsets);
  ASSERT_EQ(places.size(), offsets.size());
  for (std::size_t k = 0; k < places.size(); ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(places[k].has_value());
    EXPECT_EQ(places[k]->line, lines[k]);
    // "head " and the X, then at most 79 bytes more.
    EXPECT_EQ(places[k]->text, texts[k].substr(0, 6 + 79));
    if (k < alone.size()) {
      EXPECT_EQ(places[k]->line, alone[k]->line);
      EXPECT_EQ(places[k]->text, alone[k]->text);
    }
  }
  // One look per 64 KiB up to the last place, and one read of each text.
  EXPECT_LE(reads, static_cast<int>(bytes.size() / 65536 + 1 + offsets.size()));
  EXPECT_TRUE(reader.placesOf({}).empty());
  reader.close();
  EXPECT_FALSE(reader.placesOf({offsets.front()}).front().has_value()) << "closed";
}

// Many places on one line read the line's text once: a megabyte of NULs
// at the line's start, which hold no byte of the line's text, is not read
// again for each place.
TEST(ItemReader, PlacesOnOneLineReadItsTextOnce) {
  std::string bytes = std::string(1 << 20, '\0') + "a";
  for (int k = 0; k < 3000; ++k) bytes += ",X";
  bytes += "\r\nlast\r\n";
  TempDir dir;
  writeFile(dir / "log.txt", bytes);
  ItemReader reader;
  reader.open(dir / "log.txt");
  std::vector<std::uint64_t> offsets;
  while (!reader.atEnd()) {
    const std::string_view item = reader.readTextView();
    if (item == "X") offsets.push_back(reader.offsetOf(item.data()).value());
  }
  ASSERT_EQ(offsets.size(), 3000u);
  SysCallsGuard guard;
  static int reads;
  reads = 0;
  sysCalls().pread = [](int fd, void* buf, size_t count, off_t offset) {
    ++reads;
    return ::pread(fd, buf, count, offset);
  };
  const std::vector<std::optional<LinePlace>> places = reader.placesOf(offsets);
  std::string lineText = "a";
  while (lineText.size() < 1024) lineText += ",X";
  lineText.resize(1024);
  for (std::size_t k = 0; k < places.size(); ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(places[k].has_value());
    EXPECT_EQ(places[k]->line, 1u);
    EXPECT_EQ(places[k]->lineText, lineText);
    EXPECT_TRUE(places[k]->lineCut);
  }
  // The line count's looks of 64 KiB, one walk of the line's start in
  // looks of 2 KiB, and one read of each place's own text.
  EXPECT_LE(reads, static_cast<int>(bytes.size() / 65536 + 1 + bytes.size() / 2048 + 1 + offsets.size()));
}

// The item refused as longer than the text limit is placed where it
// begins, however far the reader got into it.
TEST(ItemReader, PlaceOfTheRefusedItem) {
  std::string quotedLines;
  for (int i = 0; i < 20000; ++i) quotedLines += "x\r\n";
  const struct {
    const char* what;
    std::string bytes;
    std::uint64_t line;
  } cases[] = {
      {"within the buffer", "ok\n\r" + std::string(40000, 'a') + "\r\n", 3},
      {"across refills", "ok\r\n" + std::string(300000, 'b'), 2},
      {"a quoted item over many lines", "ok\r\n  \"" + quotedLines, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile(dir / "log.txt", c.bytes);
    ItemReader reader;
    reader.open(dir / "log.txt");
    EXPECT_FALSE(reader.placeOfRefusedItem().has_value()) << "none refused yet";
    EXPECT_EQ(reader.readText(), "ok");
    if (c.line == 3) {
      EXPECT_EQ(reader.readText(), "") << "the empty line between";
    }
    EXPECT_EQ(errorOf([&] { reader.readText(); }), 5);
    const std::optional<LinePlace> place = reader.placeOfRefusedItem();
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->line, c.line);
  }
}

TEST(ItemReader, LastNumberItemNamesTheOneThatCouldNotBeTaken) {
  TempDir dir;
  writeFile(dir / "items.txt", "12, 99999 ,1E39,7%x\r\n");
  ItemReader reader;
  reader.open(dir / "items.txt");
  EXPECT_EQ(reader.readInteger(), 12);
  EXPECT_EQ(errorOf([&] { reader.readInteger(); }), 6);
  EXPECT_EQ(reader.lastNumberItem(), "99999");
  EXPECT_EQ(errorOf([&] { reader.readSingle(); }), 6);
  EXPECT_EQ(reader.lastNumberItem(), "1E39");
}

// Tests of the error paths of opening, reading and closing follow.

TEST(ItemReader, OperationsOnAClosedReaderAreBadFileNumber) {
  ItemReader reader;
  reader.close();  // closing a reader that is not open does nothing
  struct Op {
    std::function<void()> call;
    Site site;
  };
  const std::vector<Op> ops = {
      {[&] { reader.atEnd(); }, reader_site::atEnd},
      {[&] { reader.readText(); }, reader_site::readText},
      {[&] { reader.readTextView(); }, reader_site::readText},
      {[&] { reader.readInteger(); }, reader_site::readInteger},
      {[&] { reader.readSingle(); }, reader_site::readSingle},
      {[&] { reader.readDouble(); }, reader_site::readDouble},
  };
  for (const Op& op : ops) expectRunError(op.call, 52, op.site);
}

TEST(ItemReader, OpeningAnOpenReaderIsFileAlreadyOpen) {
  TempDir dir;
  writeFile(dir / "a.txt", "a\r\n");
  writeFile(dir / "b.txt", "b\r\n");
  ItemReader reader;
  reader.open(dir / "a.txt");
  EXPECT_EQ(errorOf([&] { reader.open(dir / "b.txt"); }), 55);
  // The first file is still the one being read.
  EXPECT_EQ(reader.readText(), "a");
  reader.close();
  EXPECT_TRUE(isClosed(reader));
  reader.open(dir / "b.txt");
  EXPECT_EQ(reader.readText(), "b");
}

TEST(ItemReader, OpenFailuresFollowTheFileSystemsAnswer) {
  TempDir dir;
  writeFile(dir / "a.txt", "a\r\n");
  struct Case {
    int err;
    int number;
  };
  const std::vector<Case> cases = {
      {ENOENT, 53}, {ENOTDIR, 76}, {EACCES, 75}, {EPERM, 75},  {EROFS, 75}, {EISDIR, 75},
      {EMFILE, 53}, {ENFILE, 53},  {EBUSY, 70},  {ETXTBSY, 70}, {EIO, 75},
  };
  static int injected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    SysCallsGuard guard;
    injected = c.err;
    sysCalls().open = [](const char*, int, mode_t) {
      errno = injected;
      return -1;
    };
    ItemReader reader;
    expectRunError([&] { reader.open(dir / "a.txt"); }, c.number, reader_site::open);
    try {
      reader.open(dir / "a.txt");
    } catch (const RunError& e) {
      EXPECT_EQ(e.systemError, c.err) << "the system's answer, for the line that explains the failure";
    }
    EXPECT_TRUE(isClosed(reader));
  }
}

// A file that cannot be looked at, at the opening or when the caller log's
// length is asked at the end of the scan, keeps the system's reason, so
// that it is told as what it is and not as a file of the wrong kind or one
// that became shorter.
TEST(ItemReader, AFileThatCannotBeLookedAtKeepsTheSystemsReason) {
  TempDir dir;
  writeFile(dir / "a.txt", "a,b\r\n");
  static int looks;
  static int failingLook;
  struct Case {
    int look;  // the fstat that fails with EIO, from 1
    Site site;
  };
  for (const Case& c : {Case{1, reader_site::open}, Case{2, reader_site::length}}) {
    SCOPED_TRACE(c.look);
    SysCallsGuard guard;
    looks = 0;
    failingLook = c.look;
    sysCalls().fstat = [](int fd, struct stat* st) {
      if (++looks == failingLook) {
        errno = EIO;
        return -1;
      }
      return realSysCalls().fstat(fd, st);
    };
    ItemReader reader;
    try {
      reader.open(dir / "a.txt");
      EXPECT_EQ(reader.readText(), "a");
      reader.checkNotShortened();
      ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number, 75);
      EXPECT_EQ(e.site, c.site);
      EXPECT_EQ(e.systemError, EIO);
    }
  }
  // A file that did become shorter is the program's own finding.
  ItemReader reader;
  reader.open(dir / "a.txt");
  EXPECT_EQ(reader.readText(), "a");
  ASSERT_EQ(::truncate((dir / "a.txt").c_str(), 1), 0);
  try {
    reader.checkNotShortened();
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number, 75);
    EXPECT_EQ(e.site, reader_site::length);
    EXPECT_EQ(e.systemError, 0);
  }
}

// Only regular files are read. A directory cannot be read; a named pipe
// or a device could block the run at the opening or never reach its end
// (/dev/zero is an endless stretch of NULs, which are dropped, so its one
// item would never end).
TEST(ItemReader, OnlyRegularFilesAreRead) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);
  // A writer on the pipe, so that even a blocking opening returns.
  const int writer = ::open((dir / "pipe").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  for (const std::string& path : {dir / "sub", dir / "pipe", std::string("/dev/zero"), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    ItemReader reader;
    try {
      reader.open(path);
      ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number, 75);
      EXPECT_EQ(e.site, reader_site::open);
    }
    EXPECT_TRUE(isClosed(reader));
  }
  ::close(writer);
}

TEST(ItemReader, ReadFailureIsPathFileAccessErrorAndKeepsTheFileOpen) {
  TempDir dir;
  writeFile(dir / "a.txt", "a\r\nb\r\n");
  ItemReader reader;
  reader.open(dir / "a.txt");
  {
    SysCallsGuard guard;
    sysCalls().read = [](int, void*, size_t) -> ssize_t {
      errno = EIO;
      return -1;
    };
    expectRunError([&] { reader.readText(); }, 75, reader_site::byte);
    try {
      reader.readInteger();
    } catch (const RunError& e) {
      EXPECT_EQ(e.site, reader_site::byte);
      EXPECT_EQ(e.systemError, EIO) << "kept through the number reads";
    }
  }
  // Still open: the item that could not be read is read now.
  EXPECT_EQ(reader.readText(), "a");
}

// The same scan, written plainly byte by byte, to check the buffered
// reader wherever a refill falls.
class PlainReader {
 public:
  explicit PlainReader(std::string bytes) : bytes_(std::move(bytes)) {}

  bool atEnd() { return peek() < 0; }

  // Returns false past the end (error 62).
  bool readText(std::string& out) {
    skipBlanks();
    if (peek() < 0) return false;
    std::string item;
    if (peek() == '"') {
      ++pos_;
      for (int c; (c = get()) >= 0 && c != '"';)
        if (c != 0) item += static_cast<char>(c);
      tail();
      out = item;
      return true;
    }
    collect(item, false);
    size_t front = item.find_first_not_of(" \t\n");
    item.erase(0, front == std::string::npos ? item.size() : front);
    if (!item.empty() && item[0] == '"') {
      out = item.substr(1, item.find('"', 1) - 1);
    } else {
      size_t back = item.find_last_not_of(' ');
      out = item.substr(0, back == std::string::npos ? 0 : back + 1);
    }
    return true;
  }

  bool readNumberItem(std::string& out) {
    skipBlanks();
    if (peek() < 0) return false;
    out.clear();
    if (collect(out, true)) tail();
    return true;
  }

 private:
  int peek() {
    if (end_ || pos_ >= bytes_.size()) return -1;
    if (bytes_[pos_] == 26) {
      end_ = true;
      return -1;
    }
    return static_cast<unsigned char>(bytes_[pos_]);
  }
  int get() {
    int c = peek();
    if (c >= 0) ++pos_;
    return c;
  }
  void skipBlanks() {
    while (peek() == ' ') ++pos_;
  }
  void lineEnd() {
    if (peek() == '\n') ++pos_;
  }
  // Returns true when a number item ended at a blank.
  bool collect(std::string& item, bool number) {
    for (int c; (c = get()) >= 0;) {
      if (c == ',') return false;
      if (c == ' ' && number) return true;
      if (c == '\r') {
        lineEnd();
        return false;
      }
      if (c == '\n') return false;
      if (c != 0) item += static_cast<char>(c);
    }
    return false;
  }
  void tail() {
    skipBlanks();
    int c = peek();
    if (c == ',' || c == '\n') ++pos_;
    if (c == '\r') {
      ++pos_;
      lineEnd();
    }
  }

  std::string bytes_;
  size_t pos_ = 0;
  bool end_ = false;
};

// Bytes that matter to the scan, mixed with ordinary ones.
std::string randomItems(std::mt19937& rng, size_t size) {
  static const char kBytes[] = "0123456789.aZ  ,,\r\r\n\n\"\t\0";
  std::uniform_int_distribution<size_t> pick(0, sizeof kBytes - 2);
  std::uniform_int_distribution<int> run(1, 40);
  std::string bytes;
  while (bytes.size() < size) {
    char c = kBytes[pick(rng)];
    // Mostly single bytes, now and then a run, so items of many lengths arise.
    int n = (c == '.' || c == 'a') ? run(rng) : 1;
    bytes.append(static_cast<size_t>(n), c);
  }
  bytes += '\x1a';
  bytes += "never read";
  return bytes;
}

void compareWithPlainReader(const std::string& bytes, std::mt19937& rng) {
  TempDir dir;
  writeFile(dir / "items.txt", bytes);
  ItemReader reader;
  reader.open(dir / "items.txt");
  PlainReader plain(bytes);
  std::bernoulli_distribution asNumber(0.3);
  std::bernoulli_distribution askEnd(0.5);
  for (int item = 0;; ++item) {
    SCOPED_TRACE("item " + std::to_string(item));
    if (askEnd(rng)) {
      bool end = plain.atEnd();
      ASSERT_EQ(reader.atEnd(), end);
      if (end) break;
    }
    std::string expected;
    bool number = asNumber(rng);
    bool more = number ? plain.readNumberItem(expected) : plain.readText(expected);
    try {
      if (number) {
        ASSERT_EQ(reader.readDouble(), readNumber(expected));
      } else {
        ASSERT_EQ(reader.readTextView(), expected);
      }
      ASSERT_TRUE(more);
    } catch (const RunError& e) {
      ASSERT_FALSE(more);
      ASSERT_EQ(e.number, 62);
      break;
    }
  }
  EXPECT_TRUE(reader.atEnd());
}

// Reads that return a few bytes at a time put a refill at every place in
// an item, a line end and the blanks after a quote.
TEST(ItemReader, SameItemsWhereverTheBufferIsRefilled) {
  std::mt19937 rng(2024);
  SysCallsGuard guard;
  static std::mt19937 chunkRng(7);
  sysCalls().read = [](int fd, void* buf, size_t count) -> ssize_t {
    std::uniform_int_distribution<size_t> chunk(1, 37);
    return realSysCalls().read(fd, buf, std::min(count, chunk(chunkRng)));
  };
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    compareWithPlainReader(randomItems(rng, 3000), rng);
  }
}

TEST(ItemReader, SameItemsAcrossFullBuffers) {
  std::mt19937 rng(99);
  compareWithPlainReader(randomItems(rng, 1'500'000), rng);
}

}  // namespace
}  // namespace calloscn
