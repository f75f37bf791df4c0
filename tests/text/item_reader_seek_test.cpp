// The item reader moved to a line start, and the places it comes to, for
// a caller log that several threads scan in parts.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_errors.h"
#include "text/item_reader.h"
#include "system/run_error.h"
#include "system/sysio.h"
#include "support/temp_files.h"

namespace calloscn {
namespace {

using testing::expectRunError;
using testing::TempDir;
using testing::writeFile;

// Lines of 100 bytes: the line's number in five digits, a comma, 93 more
// bytes and an LF. Line k starts at offset 100 * k.
std::string hundredByteLine(int k) {
  // Six characters and the NUL fit in 16. 6 + 93 + 1 makes the 100 bytes, as long as k stays below
  // 100000; a sixth digit would shift the offsets of the lines after it.
  char number[16];
  std::snprintf(number, sizeof number, "%05d,", k);
  return number + std::string(93, static_cast<char>('a' + k % 26)) + "\n";
}
std::string hundredByteLines(int count) {
  std::string bytes;
  for (int k = 0; k < count; ++k) bytes += hundredByteLine(k);
  return bytes;
}
// The items of lines from ... to - 1 of hundredByteLines.
std::vector<std::string> hundredByteItems(int from, int to) {
  std::vector<std::string> items;
  for (int k = from; k < to; ++k) {
    const std::string line = hundredByteLine(k);
    items.push_back(line.substr(0, 5));
    items.push_back(line.substr(6, 93));
  }
  return items;
}

// A CR as the last byte of the reader's first buffer (262144 bytes, as
// the reader takes the file), its LF the first byte of the next: 2621 lines of 99 bytes and an LF, an item
// of 43 bytes, CR LF, then an empty line at 262145 and "last".
std::string returnAtTheBufferEnd() {
  std::string bytes;
  // 2621 * 100 is 262100, and the 43 bytes after them put the CR at 262143, the last place in the
  // first buffer. Reading 2622 items therefore stops just after that CR, with its LF not yet
  // loaded.
  for (int k = 0; k < 2621; ++k) bytes += std::string(99, 'a') + "\n";
  return bytes + std::string(43, 'b') + "\r\n" + "\nlast\n";
}

std::vector<std::string> restOf(ItemReader& reader) {
  // Asking atEnd() before each read keeps the loop clear of error 62, and an empty line still
  // counts as an item.
  std::vector<std::string> items;
  while (!reader.atEnd()) items.push_back(reader.readText());
  return items;
}

std::vector<std::string> itemsOfFile(const std::string& path) {
  // A fresh reader has no state left from earlier reads or seeks, which makes it the yardstick for
  // a reader that was moved.
  ItemReader reader;
  reader.open(path);
  return restOf(reader);
}

void readItems(ItemReader& reader, int count) {
  for (int i = 0; i < count; ++i) reader.readText();
}

// A seek has to drop what earlier reads left behind: the end reached at the last byte or at a
// CTRL-Z, and an LF still expected after a CR. In the case at the buffer's end, a leftover
// expectation would swallow the LF at 262145 and lose the empty item.
TEST(ItemReaderSeekTest, SeekToALineStartReadsOnAsAReaderOfTheTail) {
  struct {
    const char* name;
    std::string bytes;
    int readFirst;  // items read before the seek
    std::uint64_t offset;
    std::vector<std::string> items;  // read after it
  } const cases[] = {
      {"back to the start after the end", "one,two\r\n\"three\"  ,4\n", 4, 0, {"one", "two", "three", "4"}},
      {"forward before reading", "a,b\nc,d\ne\n", 0, 4, {"c", "d", "e"}},
      {"to an empty line after a quoted item", "\"q\"  ,x\n\nz\n", 1, 8, {"", "z"}},
      {"past a CTRL-Z", "one\r\ntwo\x1a\nthree\r\n", 2, 10, {"three"}},
      {"to an empty line after a CR at the buffer's end", returnAtTheBufferEnd(), 2622, 262145, {"", "last"}},
      {"beyond the first buffer", hundredByteLines(4000), 0, 300000, hundredByteItems(3000, 4000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile(dir / "log.txt", c.bytes);
    // The tail starts at the byte sought, so reading it from its own start must give the same
    // items as the seek.
    writeFile(dir / "tail.txt", c.bytes.substr(c.offset));
    ItemReader reader;
    reader.open(dir / "log.txt");
    readItems(reader, c.readFirst);
    reader.seekTo(c.offset);
    // Asked before a read, this shows that the seek itself leaves nothing to skip.
    EXPECT_EQ(reader.settledOffset(), c.offset);
    ASSERT_FALSE(reader.atEnd());
    const std::string_view first = reader.readTextView();
    // This holds for an empty item too: its view has no bytes, but its data pointer must still
    // mark the line start.
    EXPECT_EQ(reader.offsetOf(first.data()), c.offset);
    // The item is copied before restOf reads on, because a refill may overwrite the buffer that
    // the view points into.
    std::vector<std::string> items = {std::string(first)};
    for (const std::string& item : restOf(reader)) items.push_back(item);
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(itemsOfFile(dir / "tail.txt"), c.items);
  }
}

// The offset lies after the item's whole ending, blanks and CR LF included: `"ab"   ,` is 4 + 3 +
// 1 bytes, so 8. The LF of a following empty line is not part of that ending: in "ab\n\ncd\n" the
// answer is 3, not 4.
TEST(ItemReaderSeekTest, SettledOffsetIsWhereTheNextItemBegins) {
  struct {
    const char* name;
    std::string bytes;
    int read;  // items read first
    std::uint64_t offset;
    std::vector<std::string> rest;
  } const cases[] = {
      {"nothing read", "ab\n", 0, 0, {"ab"}},
      {"an item ending in CR LF", "ab\r\ncd\n", 1, 4, {"cd"}},
      {"an item ending in a lone CR", "ab\rcd\n", 1, 3, {"cd"}},
      {"an item ending in a lone LF", "ab\ncd", 1, 3, {"cd"}},
      {"an item ending at a comma", "ab,cd\n", 1, 3, {"cd"}},
      {"a quoted item, blanks and a comma", "\"ab\"   ,cd\n", 1, 8, {"cd"}},
      {"a quoted item, blanks and CR LF", "\"ab\"  \r\ncd\n", 1, 8, {"cd"}},
      {"an empty line after an item", "ab\n\ncd\n", 1, 3, {"", "cd"}},
      {"the end of the file", "ab\r\n", 1, 4, {}},
      {"a CR LF split by a refill of the buffer", returnAtTheBufferEnd(), 2622, 262145, {"", "last"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile(dir / "log.txt", c.bytes);
    ItemReader reader;
    reader.open(dir / "log.txt");
    readItems(reader, c.read);
    EXPECT_EQ(reader.settledOffset(), c.offset);
    // A repeated question must not skip more: with an empty line next, a second step over an LF
    // would give 4 instead of 3.
    EXPECT_EQ(reader.settledOffset(), c.offset) << "asked twice";
    EXPECT_EQ(restOf(reader), c.rest);
    ItemReader there;
    there.open(dir / "log.txt");
    // A second reader started at the settled offset gets exactly what the first has left, so a
    // file can be divided there without losing or doubling an item.
    there.seekTo(c.offset);
    EXPECT_EQ(restOf(there), c.rest) << "a reader started there";
  }
}

// The limit is an offset in the file, not a length, and the byte at it is excluded. With the LF of
// "cd" at 5, limit 6 gives "ab\ncd\n" and limit 5 just "ab\n"; after a seek to 3, limit 9 gives
// six bytes.
TEST(ItemReaderSeekTest, PlainStretchEndsAtTheLastLineFeedBeforeTheLimit) {
  // "ab\n" at 0, "cd\n" at 3, "ef\n" at 6, "gh\n" at 9; 12 bytes.
  const std::string lines = "ab\ncd\nef\ngh\n";
  const std::string big = hundredByteLines(3000);
  struct {
    const char* name;
    std::string bytes;
    std::uint64_t seek;
    std::uint64_t limit;
    std::string stretch;
    std::string next;  // the item after it; empty at the end
  } const cases[] = {
      {"no limit", lines, 0, UINT64_MAX, lines, ""},
      {"the limit just after an LF", lines, 0, 6, "ab\ncd\n", "ef"},
      {"the limit on an LF", lines, 0, 5, "ab\n", "cd"},
      {"the limit after the first LF", lines, 0, 3, "ab\n", "cd"},
      {"the limit before the first LF", lines, 0, 2, "", "ab"},
      {"the limit at the start", lines, 0, 0, "", "ab"},
      {"after a seek", lines, 3, 9, "cd\nef\n", "gh"},
      {"after a seek, the limit on an LF", lines, 3, 8, "cd\n", "ef"},
      {"the limit far into the file", big, 0, 60000, big.substr(0, 60000), "00600"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile(dir / "log.txt", c.bytes);
    ItemReader reader;
    reader.open(dir / "log.txt");
    // Cases with seek 0 leave out the call, so they also cover a reader that was just opened.
    if (c.seek != 0) reader.seekTo(c.seek);
    const std::string_view stretch = reader.takePlainStretch(c.limit);
    EXPECT_EQ(stretch, c.stretch);
    // back() on an empty view is undefined, so the offsets are checked just for stretches with
    // bytes. From 3 with six bytes, the last one lies at 8.
    if (!stretch.empty()) {
      EXPECT_EQ(reader.offsetOf(stretch.data()), c.seek);
      EXPECT_EQ(reader.offsetOf(&stretch.back()), c.seek + c.stretch.size() - 1);
    }
    EXPECT_EQ(reader.settledOffset(), c.seek + c.stretch.size());
    // The first take used up the complete lines below the limit. The second must return nothing
    // and leave the start of the next line for the item read below.
    EXPECT_EQ(reader.takePlainStretch(c.limit), "") << "a second take";
    if (c.next.empty()) {
      EXPECT_TRUE(reader.atEnd());
    } else {
      EXPECT_EQ(reader.readText(), c.next);
    }
  }
}

// The check compares the file's length with the place reached, not with the length at opening.
// After a seek to 60, a file cut to 50 is an error although no item was read; with seeks to 40 or
// 50 the same cut from 100 bytes passes.
TEST(ItemReaderSeekTest, BytesBeforeTheSeekCountAsRead) {
  struct {
    std::uint64_t seek;
    off_t cutTo;
    int error;
  } const cases[] = {{60, 50, 75}, {40, 50, 0}, {50, 50, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seek);
    TempDir dir;
    writeFile(dir / "log.txt", std::string(99, 'x') + "\n");
    ItemReader reader;
    reader.open(dir / "log.txt");
    reader.seekTo(c.seek);
    // Truncating by path changes the file the reader already has open, so its check sees the new
    // length.
    ASSERT_EQ(::truncate((dir / "log.txt").c_str(), c.cutTo), 0);
    EXPECT_EQ(testing::errorOf([&] { reader.checkNotShortened(); }), c.error);
  }
}

TEST(ItemReaderSeekTest, LengthAtOpenStaysWhenTheFileGrows) {
  TempDir dir;
  writeFile(dir / "log.txt", "0123456789\r\n");
  ItemReader reader;
  EXPECT_EQ(reader.descriptor(), -1);
  reader.open(dir / "log.txt");
  EXPECT_GE(reader.descriptor(), 0);
  {
    // The inner scope closes the stream, which flushes the added bytes before the reader takes its
    // first item.
    std::ofstream more(dir / "log.txt", std::ios::binary | std::ios::app);
    more << "more\r\n";
  }
  EXPECT_EQ(reader.lengthAtOpen(), 12u);
  // The length at opening does not stop the reader: "more" lies beyond byte 12 and is still read.
  // A scan meant to end at that length has to keep to it itself.
  EXPECT_EQ(restOf(reader), (std::vector<std::string>{"0123456789", "more"}));
  EXPECT_EQ(reader.lengthAtOpen(), 12u);
  reader.close();
  EXPECT_EQ(reader.descriptor(), -1);
}

TEST(ItemReaderSeekTest, SeekErrors) {
  TempDir dir;
  writeFile(dir / "log.txt", "ab\ncd\n");
  ItemReader reader;
  // Before open() there is no file to move in, so all three calls must fail with 52, even a seek
  // to 0.
  expectRunError([&] { reader.seekTo(0); }, 52, reader_site::seek);
  EXPECT_EQ(testing::errorOf([&] { reader.settledOffset(); }), 52);
  EXPECT_EQ(testing::errorOf([&] { reader.takePlainStretch(); }), 52);
  reader.open(dir / "log.txt");
  EXPECT_EQ(reader.readText(), "ab");
  {
    SysCallsGuard guard;
    // The replacement makes the system's seek fail, though the reader has already read from this
    // small file. It lasts for this block, since the seek after it needs the real call.
    sysCalls().lseek = [](int, off_t, int) -> off_t {
      errno = EIO;
      return -1;
    };
    expectRunError([&] { reader.seekTo(0); }, 75, reader_site::seek);
  }
  // The failed seek left the reader open, and a new attempt starts over at "ab", which had been
  // read before.
  reader.seekTo(0);
  EXPECT_EQ(restOf(reader), (std::vector<std::string>{"ab", "cd"}));
}

}  // namespace
}  // namespace calloscn
