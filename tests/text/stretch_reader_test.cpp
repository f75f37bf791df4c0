#include "text/stretch_reader.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "system/sysio.h"
#include "support/temp_files.h"

namespace calloscn {
namespace {

using namespace std::string_literals;
using testing::TempDir;
using testing::writeFile;

// A scratch file holding bytes, open for reading while the value lives.
class OpenFile {
 public:
  explicit OpenFile(const std::string& bytes) {
    writeFile(dir_ / "log.txt", bytes);
    fd_ = ::open((dir_ / "log.txt").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) std::abort();
  }
  ~OpenFile() { ::close(fd_); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  TempDir dir_;
  int fd_ = -1;
};

// Lines of 100 bytes: the line's number in five digits, a comma, 93 more
// bytes and an LF. Line k starts at offset 100 * k.
std::string hundredByteLines(int count) {
  std::string bytes;
  char number[16];
  for (int k = 0; k < count; ++k) {
    std::snprintf(number, sizeof number, "%05d,", k);
    bytes += number + std::string(93, static_cast<char>('a' + k % 26)) + "\n";
  }
  return bytes;
}

// A pread that never gives more than 7 bytes at once, and is interrupted
// on every other call.
ssize_t stingyPread(int fd, void* buf, size_t count, off_t offset) {
  static bool interrupt = false;
  interrupt = !interrupt;
  if (interrupt) {
    errno = EINTR;
    return -1;
  }
  return realSysCalls().pread(fd, buf, std::min<size_t>(count, 7), offset);
}

ssize_t failingPread(int, void*, size_t, off_t) {
  errno = EIO;
  return -1;
}

TEST(StretchReaderTest, LineStartFrom) {
  // "ab\n" at 0, "cd\r\n" at 3, "ef" at 7; 9 bytes.
  const std::string lines = "ab\ncd\r\nef";
  const std::string longLine = std::string(5000, 'x') + "\ny\n";
  struct {
    const char* name;
    std::string bytes;
    std::uint64_t offset, limit;
    std::optional<std::uint64_t> expected;
  } const cases[] = {
      {"the start of the file", lines, 0, 9, 0},
      {"inside the first line", lines, 1, 9, 3},
      {"the LF of the first line", lines, 2, 9, 3},
      {"just after an LF", lines, 3, 9, 3},
      {"inside a CR LF line", lines, 4, 9, 7},
      {"the LF after a CR", lines, 6, 9, 7},
      {"just after a CR LF", lines, 7, 9, 7},
      {"a last line without LF", lines, 8, 9, 9},
      {"at the limit", lines, 9, 9, 9},
      {"beyond the limit", lines, 12, 9, 9},
      {"the limit comes before the LF", lines, 1, 2, 2},
      {"the LF just before the limit", lines, 1, 3, 3},
      {"the LF at the limit is beyond it", lines, 4, 6, 6},
      {"a file without LF", "abcdef", 2, 6, 6},
      {"a file without LF, from its start", "abcdef", 0, 6, 0},
      {"an LF further than one look", longLine, 1, 5003, 5001},
      {"just after that LF", longLine, 5001, 5003, 5001},
      {"the file ends before the limit", "abcdef", 2, 100, std::nullopt},
  };
  for (const auto& c : cases) {
    OpenFile file(c.bytes);
    EXPECT_EQ(lineStartFrom(file.fd(), c.offset, c.limit), c.expected) << c.name;
  }
}

TEST(StretchReaderTest, LastLineStart) {
  struct {
    const char* name;
    std::string bytes;
    std::uint64_t length;
    std::optional<std::uint64_t> expected;
  } const cases[] = {
      {"a file ending in LF", "ab\ncd\n", 6, 6},
      {"the last LF left out", "ab\ncd\n", 5, 3},
      {"up to an LF", "ab\ncd\n", 3, 3},
      {"before the first LF", "ab\ncd\n", 2, 0},
      {"a last line without LF", "ab\ncd", 5, 3},
      {"a file without LF", "abcdef", 6, 0},
      {"an empty file", "", 0, 0},
      {"the LF several looks back", "a\n" + std::string(10000, 'x'), 10002, 2},
      {"the LF just before the last look", std::string(100, 'x') + "\n" + std::string(4096, 'y'), 4197, 101},
      {"the file shorter than length", "ab\n", 10, std::nullopt},
      // The look goes back over the last 4 MiB (4194304 bytes) and no further.
      {"the LF the first of the last 4 MiB", "a\n" + std::string((4u << 20) - 1, 'x'), 1 + (4u << 20), 2},
      {"the LF just before the last 4 MiB", "a\n" + std::string(4u << 20, 'x'), 2 + (4u << 20), 0},
  };
  for (const auto& c : cases) {
    OpenFile file(c.bytes);
    EXPECT_EQ(lastLineStart(file.fd(), c.length), c.expected) << c.name;
  }
}

TEST(StretchReaderTest, NothingWhenTheFileCannotBeRead) {
  OpenFile file("ab\ncd\n");
  SysCallsGuard guard;
  sysCalls().pread = failingPread;
  EXPECT_EQ(lineStartFrom(file.fd(), 1, 6), std::nullopt);
  EXPECT_EQ(lastLineStart(file.fd(), 6), std::nullopt);
  StretchReader reader(file.fd(), 0, 6);
  EXPECT_EQ(reader.next(), std::nullopt);
}

// The stretches that a reader of [begin, end) gives until it gives an
// empty one or nothing: each starts where the one before it ended (the
// first at begin) and ends with an LF. Their bytes, and whether the reader
// ended with nothing.
struct Stretches {
  std::string bytes;
  bool nothing = false;
};

Stretches readStretches(int fd, std::uint64_t begin, std::uint64_t end) {
  StretchReader reader(fd, begin, end);
  Stretches read;
  // A part of N bytes has at most N stretches.
  for (std::uint64_t calls = 0; calls <= end - begin; ++calls) {
    const std::optional<std::string_view> stretch = reader.next();
    if (!stretch) {
      read.nothing = true;
      return read;
    }
    if (stretch->empty()) {
      EXPECT_EQ(reader.next(), std::string_view()) << "still empty after the part";
      return read;
    }
    EXPECT_EQ(reader.offsetOf(stretch->data()), begin + read.bytes.size());
    EXPECT_EQ(reader.offsetOf(&stretch->back()), begin + read.bytes.size() + stretch->size() - 1);
    EXPECT_EQ(stretch->back(), '\n');
    read.bytes += *stretch;
  }
  ADD_FAILURE() << "no end of the stretches";
  return read;
}

TEST(StretchReaderTest, PlainPartReadWholeAsStretches) {
  // "one,1\r\n" at 0, "two,2\n" at 7, "three\n" at 13; 19 bytes.
  const std::string lines = "one,1\r\ntwo,2\nthree\n";
  const std::string big = hundredByteLines(10000);  // 1000000 bytes, more than a buffer
  struct {
    const char* name;
    std::string bytes;
    std::uint64_t begin, end;
    std::string expected;
  } const cases[] = {
      {"a whole small file", lines, 0, 19, lines},
      {"a middle line", lines, 7, 13, "two,2\n"},
      {"the last line", lines, 13, 19, "three\n"},
      {"an empty part", lines, 7, 7, ""},
      {"a quote before the part is not its concern", "a\"b\nc,d\n", 4, 8, "c,d\n"},
      {"a quote after the part neither", "c,d\na\"b\n", 0, 4, "c,d\n"},
      {"a part longer than the buffer", big, 0, 1000000, big},
      {"a part that begins further in", big, 1000, 999900, big.substr(1000, 998900)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenFile file(c.bytes);
    const Stretches read = readStretches(file.fd(), c.begin, c.end);
    EXPECT_FALSE(read.nothing);
    EXPECT_EQ(read.bytes, c.expected);
    SCOPED_TRACE("a pread that gives a few bytes at a time");
    SysCallsGuard guard;
    sysCalls().pread = stingyPread;
    const Stretches slow = readStretches(file.fd(), c.begin, c.end);
    EXPECT_FALSE(slow.nothing);
    EXPECT_EQ(slow.bytes, c.expected);
  }
}

TEST(StretchReaderTest, NothingForBytesThatAreNotPlain) {
  // Lines of the file before the one that is not plain may come as
  // stretches first, as many as fill whole buffers before it.
  std::string quoteFarIn = hundredByteLines(10000);
  quoteFarIn[900050] = '"';
  std::string longLine = "a\n";
  while (longLine.size() < 4 * 1024 * 1024) longLine += std::string(99, 'x') + ",";
  longLine += "\n";
  struct {
    const char* name;
    std::string bytes;
    std::uint64_t begin, end;
    std::uint64_t atMost;   // bytes of stretches before nothing, at most
    std::uint64_t atLeast;  // and at least
  } const cases[] = {
      {"a quote", "a,b\nc\"d\ne\n", 0, 10, 0, 0},
      {"a NUL", "a,b\nc\0d\ne\n"s, 0, 10, 0, 0},
      {"a CTRL-Z", "a,b\nc\x1a" "d\ne\n", 0, 10, 0, 0},
      {"a part that does not end with an LF", "ab\ncd", 0, 5, 0, 0},
      {"a quote after the first buffer", quoteFarIn, 0, 1000000, 900000, 100},
      {"a line longer than the buffer", longLine, 0, longLine.size(), 2, 2},
      {"a file shorter than the part", "ab\ncd\n", 0, 12, 0, 0},
      {"a file that ends short of the part, beyond a buffer", hundredByteLines(10000), 0, 1000100, 999900, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenFile file(c.bytes);
    const Stretches read = readStretches(file.fd(), c.begin, c.end);
    EXPECT_TRUE(read.nothing);
    EXPECT_EQ(read.bytes, c.bytes.substr(c.begin, read.bytes.size()));
    EXPECT_LE(read.bytes.size(), c.atMost);
    EXPECT_GE(read.bytes.size(), c.atLeast);
  }
}

}  // namespace
}  // namespace calloscn
