// The decoder of compressed and archived caller logs: what it recognises by
// the first bytes, the logs it gives, and where it refuses. The compressed
// files and ZIP archives are made here with libarchive's writer, the LHA
// archive and the damaged ZIP archives by hand.

#include "system/log_decoder.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_files.h"
#include "system/run_error.h"
#include "system/sysio.h"

namespace calloscn {
namespace {

using testing::TempDir;
using testing::writeFile;

const std::string kJanuary =
    "SMITH, JOHN called at 14:32:07 on 12-25-95 using Node  1 @  14400 baud\r\n"
    "DOE, JANE called at 23:01:59 on 12-26-95 using Node  2 @   2400 baud\r\n";
const std::string kFebruary = "BROWN, ALICE called at 08:15:00 on 02-01-96 using Node  1 @  28800 baud\r\n";

// ---- Fixtures made with libarchive's writer ----

la_ssize_t appendTo(struct archive*, void* data, const void* bytes, size_t size) {
  static_cast<std::string*>(data)->append(static_cast<const char*>(bytes), size);
  return static_cast<la_ssize_t>(size);
}

struct Member {
  std::string name;
  std::string content;
  bool directory = false;
};

// An archive written by libarchive: `setUp` chooses the format and filter.
std::string written(const std::vector<Member>& members, const std::function<void(struct archive*)>& setUp) {
  std::string out;
  struct archive* a = archive_write_new();
  setUp(a);
  // No padding after the last byte: a compressed stream ends where it ends.
  EXPECT_EQ(archive_write_set_bytes_in_last_block(a, 1), ARCHIVE_OK);
  EXPECT_EQ(archive_write_open2(a, &out, nullptr, appendTo, nullptr, nullptr), ARCHIVE_OK);
  for (const Member& m : members) {
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, m.name.c_str());
    archive_entry_set_filetype(entry, m.directory ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry, m.directory ? 0755 : 0644);
    archive_entry_set_size(entry, m.directory ? 0 : static_cast<la_int64_t>(m.content.size()));
    archive_entry_set_mtime(entry, 820000000, 0);
    EXPECT_EQ(archive_write_header(a, entry), ARCHIVE_OK) << archive_error_string(a);
    if (!m.content.empty()) {
      EXPECT_EQ(archive_write_data(a, m.content.data(), m.content.size()),
                static_cast<la_ssize_t>(m.content.size()));
    }
    archive_entry_free(entry);
  }
  EXPECT_EQ(archive_write_close(a), ARCHIVE_OK) << archive_error_string(a);
  archive_write_free(a);
  EXPECT_FALSE(out.empty());
  return out;
}

std::string compressed(int (*addFilter)(struct archive*), const std::string& content) {
  return written({{"data", content}}, [&](struct archive* a) {
    EXPECT_EQ(addFilter(a), ARCHIVE_OK);
    EXPECT_EQ(archive_write_set_format_raw(a), ARCHIVE_OK);
  });
}

std::string gzipped(const std::string& content) { return compressed(archive_write_add_filter_gzip, content); }

// A ZIP archive; `options` such as "zip:compression=store".
std::string zipped(const std::vector<Member>& members, const char* options = nullptr) {
  return written(members, [&](struct archive* a) {
    EXPECT_EQ(archive_write_set_format_zip(a), ARCHIVE_OK);
    if (options != nullptr) {
      EXPECT_EQ(archive_write_set_options(a, options), ARCHIVE_OK) << options;
    }
  });
}

// ---- Fixtures made by hand ----

void putLe16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void putLe32(std::string& out, std::uint32_t value) {
  putLe16(out, value & 0xFFFF);
  putLe16(out, value >> 16);
}

// The CRC of LHA's members: CRC-16 with the reflected polynomial 0xA001,
// starting from 0.
unsigned lhaCrc(const std::string& bytes) {
  unsigned crc = 0;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

// An LHA archive of one stored (-lh0-) member with a level-0 header: header
// size (from the method on), header checksum (the byte sum of the same
// bytes), method, compressed and original size, DOS time, attribute, level,
// name length, name, the data's CRC; then the data and the 0 that ends the
// archive.
std::string lhaArchive(const std::string& name, const std::string& content) {
  std::string header = "--";  // size and checksum, set below
  header += "-lh0-";
  putLe32(header, static_cast<std::uint32_t>(content.size()));
  putLe32(header, static_cast<std::uint32_t>(content.size()));
  putLe32(header, 0x1F996000);  // 12 December 1995, 12:00
  header += '\x20';
  header += '\0';
  header += static_cast<char>(name.size());
  header += name;
  putLe16(header, lhaCrc(content));
  header[0] = static_cast<char>(header.size() - 2);
  unsigned sum = 0;
  for (std::size_t i = 2; i < header.size(); ++i) sum += static_cast<unsigned char>(header[i]);
  header[1] = static_cast<char>(sum & 0xFF);
  return header + content + std::string(1, '\0');
}

// An ARJ archive's first bytes: the header id, then a basic header of 30.
const std::string kArjStart = std::string("\x60\xEA\x1E\x00\x1E\x0B\x01\x02", 8);

// The archive with the method of every member (local and central headers)
// set to 1, "shrunk".
std::string shrunk(std::string zip) {
  for (std::size_t at = zip.find("PK\x03\x04"); at != std::string::npos; at = zip.find("PK\x03\x04", at + 4))
    zip[at + 8] = '\x01';
  for (std::size_t at = zip.find("PK\x01\x02"); at != std::string::npos; at = zip.find("PK\x01\x02", at + 4))
    zip[at + 10] = '\x01';
  return zip;
}

// The archive with one byte of its first member's compressed data flipped.
std::string damaged(std::string zip, std::size_t intoData) {
  const auto le16 = [&](std::size_t at) {
    return static_cast<unsigned char>(zip[at]) | static_cast<unsigned char>(zip[at + 1]) << 8;
  };
  const std::size_t data = 30 + le16(26) + le16(28);
  zip[data + intoData] = static_cast<char>(zip[data + intoData] ^ 0x55);
  return zip;
}

// Lines numbered from 0, different enough that a block boundary falls at a
// different place in each line.
std::string numberedLines(std::size_t bytes) {
  std::string text;
  for (unsigned n = 0; text.size() < bytes; ++n) {
    text += "CALLER " + std::to_string(n) + ", NUMBER " + std::to_string(n * 2654435761u % 1000003u) +
            " called at 12:00:00 on 01-01-96\r\n";
  }
  return text;
}

// ---- Reading with the decoder ----

struct Log {
  std::string name;
  bool archive = false;
  std::string text;
  bool operator==(const Log&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Log& log) {
  return out << "{\"" << log.name << "\", " << (log.archive ? "archive" : "log") << ", " << log.text.size()
             << " bytes: \"" << log.text.substr(0, 40) << "\"}";
}

std::vector<Log> allLogs(LogDecoder& decoder) {
  std::vector<Log> logs;
  while (decoder.nextLog()) {
    Log log{decoder.memberName(), decoder.memberIsArchive(), {}};
    for (auto block = decoder.next(); !block.empty(); block = decoder.next())
      log.text.append(reinterpret_cast<const char*>(block.data()), block.size());
    EXPECT_TRUE(decoder.next().empty()) << "a log goes on after its end";
    logs.push_back(std::move(log));
  }
  EXPECT_FALSE(decoder.nextLog()) << "more logs after the last";
  return logs;
}

// A pipe whose write end a thread of its own fills with `bytes` and closes.
class FilledPipe {
 public:
  explicit FilledPipe(std::string bytes) : bytes_(std::move(bytes)) {
    if (pipe(ends_) != 0) std::abort();
    writer_ = std::thread([this] {
      std::size_t done = 0;
      while (done < bytes_.size()) {
        const ssize_t n = write(ends_[1], bytes_.data() + done, bytes_.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      close(ends_[1]);
    });
  }
  ~FilledPipe() {
    close(ends_[0]);  // a writer still writing gets EPIPE (the tests ignore SIGPIPE)
    writer_.join();
  }
  int readEnd() const { return ends_[0]; }

 private:
  std::string bytes_;
  int ends_[2];
  std::thread writer_;
};

class LogDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override { signal(SIGPIPE, SIG_IGN); }

  // An fd open on a file of `bytes`, closed at the end of the test.
  int fileOf(const std::string& bytes) {
    const std::string path = dir_ / ("log" + std::to_string(files_++));
    writeFile(path, bytes);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    fds_.push_back(fd);
    return fd;
  }

  void TearDown() override {
    for (int fd : fds_) close(fd);
  }

  TempDir dir_;
  int files_ = 0;
  std::vector<int> fds_;
};

// ---- What comes out ----

struct DecodeCase {
  const char* title;
  std::function<std::string()> bytes;
  bool pipe;
  LogKind kind;
  std::vector<Log> logs;
};

TEST_F(LogDecoderTest, GivesTheLogsTheFileHolds) {
  const std::string nestedZip = zipped({{"INNER.LOG", kFebruary}});
  const std::vector<DecodeCase> cases = {
      {"a plain log", [] { return kJanuary; }, false, LogKind::plain, {{"", false, kJanuary}}},
      {"an empty file", [] { return std::string(); }, false, LogKind::plain, {{"", false, ""}}},
      {"a one-byte file", [] { return std::string("S"); }, false, LogKind::plain, {{"", false, "S"}}},
      {"gzip", [] { return gzipped(kJanuary); }, false, LogKind::compressed, {{"", false, kJanuary}}},
      {"bzip2", [] { return compressed(archive_write_add_filter_bzip2, kJanuary); }, false, LogKind::compressed,
       {{"", false, kJanuary}}},
      {"xz", [] { return compressed(archive_write_add_filter_xz, kJanuary); }, false, LogKind::compressed,
       {{"", false, kJanuary}}},
      {"zstd", [] { return compressed(archive_write_add_filter_zstd, kJanuary); }, false, LogKind::compressed,
       {{"", false, kJanuary}}},
      {"two gzip streams one after the other", [] { return gzipped(kJanuary) + gzipped(kFebruary); }, false,
       LogKind::compressed, {{"", false, kJanuary + kFebruary}}},
      {"a plain log from a pipe", [] { return kJanuary; }, true, LogKind::plain, {{"", false, kJanuary}}},
      {"an empty pipe", [] { return std::string(); }, true, LogKind::plain, {{"", false, ""}}},
      {"gzip from a pipe", [] { return gzipped(kJanuary); }, true, LogKind::compressed, {{"", false, kJanuary}}},
      {"a ZIP archive: its file members in order, the directories left out",
       [] {
         return zipped({{"OLD/", "", true}, {"JAN.LOG", kJanuary}, {"OLD/FEB.LOG", kFebruary}, {"EMPTY.LOG", ""}});
       },
       false, LogKind::archive,
       {{"JAN.LOG", false, kJanuary}, {"OLD/FEB.LOG", false, kFebruary}, {"EMPTY.LOG", false, ""}}},
      {"a ZIP archive of stored members",
       [] { return zipped({{"JAN.LOG", kJanuary}, {"FEB.LOG", kFebruary}}, "zip:compression=store"); }, false,
       LogKind::archive, {{"JAN.LOG", false, kJanuary}, {"FEB.LOG", false, kFebruary}}},
      {"a ZIP archive from a pipe", [] { return zipped({{"JAN.LOG", kJanuary}, {"FEB.LOG", kFebruary}}); }, true,
       LogKind::archive, {{"JAN.LOG", false, kJanuary}, {"FEB.LOG", false, kFebruary}}},
      {"an LHA archive", [] { return lhaArchive("CALLERS.LOG", kJanuary); }, false, LogKind::archive,
       {{"CALLERS.LOG", false, kJanuary}}},
      {"archives inside a ZIP archive are not opened",
       [&] {
         return zipped({{"INNER.ZIP", nestedZip},
                        {"INNER.LZH", lhaArchive("A.LOG", kJanuary)},
                        {"INNER.ARJ", kArjStart + kJanuary},
                        {"JAN.LOG", kJanuary}});
       },
       false, LogKind::archive,
       {{"INNER.ZIP", true, ""}, {"INNER.LZH", true, ""}, {"INNER.ARJ", true, ""}, {"JAN.LOG", false, kJanuary}}},
      {"a stored ZIP archive inside a ZIP archive is not opened",
       [&] { return zipped({{"INNER.ZIP", nestedZip}}, "zip:compression=store"); }, false, LogKind::archive,
       {{"INNER.ZIP", true, ""}}},
      {"compressed members inside a ZIP archive are decoded",
       [] {
         return zipped({{"JAN.LOG.GZ", gzipped(kJanuary)},
                        {"FEB.LOG.XZ", compressed(archive_write_add_filter_xz, kFebruary)}});
       },
       false, LogKind::archive, {{"JAN.LOG.GZ", false, kJanuary}, {"FEB.LOG.XZ", false, kFebruary}}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string bytes = c.bytes();
    std::optional<FilledPipe> pipe;
    if (c.pipe) pipe.emplace(bytes);
    LogDecoder decoder(c.pipe ? pipe->readEnd() : fileOf(bytes), !c.pipe);
    EXPECT_EQ(decoder.kind(), c.kind);
    EXPECT_EQ(allLogs(decoder), c.logs);
    EXPECT_EQ(decoder.fileBytesRead(), bytes.size());
  }
}

// A caller log is plain however its first bytes look, short of the
// signatures themselves.
TEST_F(LogDecoderTest, CallerLogsArePlain) {
  const std::vector<std::string> logs = {
      kJanuary,
      "PK CALLER, ONE called at 00:00:01 on 01-01-96 using Node  1 @   1200 baud\r\n",
      "MZ CALLER, TWO called at 00:00:02 on 01-01-96 using Node  1 @   1200 baud\r\n",
      "BZ CALLER, THREE called at 00:00:03 on 01-01-96 using Node  1 @   1200 baud\r\n",
      "--lh0- CALLER, FOUR called at 00:00:04 on 01-01-96 using Node  1 @   1200 baud\r\n",
      "`CALLER, FIVE called at 00:00:05 on 01-01-96 using Node  1 @   1200 baud\r\n",
      std::string(300000, 'X') + "\r\n",
  };
  for (const std::string& log : logs) {
    SCOPED_TRACE(log.substr(0, 12));
    LogDecoder decoder(fileOf(log), true);
    EXPECT_EQ(decoder.kind(), LogKind::plain);
    EXPECT_EQ(allLogs(decoder), (std::vector<Log>{{"", false, log}}));
  }
}

// ---- Where it refuses ----

enum class Call { constructor, nextLog, next };

struct RefusalCase {
  const char* title;
  std::function<std::string()> bytes;
  bool pipe;
  Call call;          // the call that refuses
  Site site;
  std::string member;
  std::string reason;  // a part of it
};

TEST_F(LogDecoderTest, RefusesWhatItCannotDecode) {
  const std::string big = numberedLines(2 << 20);
  const std::vector<RefusalCase> cases = {
      {"an ARJ archive", [] { return kArjStart + kJanuary; }, false, Call::constructor, decoder_site::open, "",
       "ARJ"},
      {"an ARJ archive from a pipe", [] { return kArjStart + kJanuary; }, true, Call::constructor,
       decoder_site::open, "", "ARJ"},
      {"a truncated gzip stream, after every block before the cut",
       [&] {
         const std::string whole = gzipped(big);
         return whole.substr(0, whole.size() / 2);
       },
       false, Call::next, decoder_site::read, "", "truncated gzip input"},
      {"a shrunk ZIP member",
       [] { return shrunk(zipped({{"JAN.LOG", kJanuary}}, "zip:compression=store")); }, false, Call::next,
       decoder_site::read, "JAN.LOG", "Unsupported ZIP compression method (1: shrinking)"},
      {"a damaged deflated ZIP member", [&] { return damaged(zipped({{"BIG.LOG", big}}), 1000); }, false,
       Call::next, decoder_site::read, "BIG.LOG", "ZIP bad CRC"},
      {"an encrypted ZIP member",
       [] {
         return written({{"JAN.LOG", kJanuary}}, [](struct archive* a) {
           EXPECT_EQ(archive_write_set_format_zip(a), ARCHIVE_OK);
           EXPECT_EQ(archive_write_set_options(a, "zip:encryption=zipcrypt"), ARCHIVE_OK);
           EXPECT_EQ(archive_write_set_passphrase(a, "secret"), ARCHIVE_OK);
         });
       },
       false, Call::next, decoder_site::read, "JAN.LOG", "Passphrase required"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string bytes = c.bytes();
    std::optional<FilledPipe> pipe;
    if (c.pipe) pipe.emplace(bytes);
    std::optional<Call> refused;
    std::string given;
    try {
      refused = Call::constructor;
      LogDecoder decoder(c.pipe ? pipe->readEnd() : fileOf(bytes), !c.pipe);
      for (;;) {
        refused = Call::nextLog;
        if (!decoder.nextLog()) break;
        given.clear();
        for (;;) {
          refused = Call::next;
          const auto block = decoder.next();
          if (block.empty()) break;
          given.append(reinterpret_cast<const char*>(block.data()), block.size());
        }
      }
      refused.reset();
      ADD_FAILURE() << "decoded without an error";
    } catch (const LogDecodeError& e) {
      EXPECT_EQ(e.number, kPathFileAccessError);
      EXPECT_EQ(e.site, c.site);
      EXPECT_EQ(e.member, c.member);
      EXPECT_NE(e.reason.find(c.reason), std::string::npos) << e.reason;
      EXPECT_FALSE(e.reason.empty());
    }
    EXPECT_EQ(refused, c.call);
    if (c.call == Call::next && c.member.empty()) {
      // Every block before the error was given, and it is the log's start.
      EXPECT_GT(given.size(), 256u * 1024u);
      EXPECT_EQ(given, big.substr(0, given.size()));
    }
  }
}

// A read that fails is run error 75 with the system's errno, where it falls.
TEST_F(LogDecoderTest, AFailingReadIsARunErrorWithItsErrno) {
  const std::string big = gzipped(numberedLines(3 << 20));
  ASSERT_GT(big.size(), 300u * 1024u);
  const int fd = fileOf(big);
  SysCallsGuard guard;
  sysCalls().pread = [](int fd, void* buf, size_t count, off_t offset) -> ssize_t {
    if (offset >= 256 * 1024) {
      errno = EIO;
      return -1;
    }
    return realSysCalls().pread(fd, buf, count, offset);
  };
  try {
    LogDecoder decoder(fd, true);
    ASSERT_TRUE(decoder.nextLog());
    while (!decoder.next().empty()) {
    }
    ADD_FAILURE() << "no error";
  } catch (const LogDecodeError& e) {
    ADD_FAILURE() << "a decoding error: " << e.reason;
  } catch (const RunError& e) {
    EXPECT_EQ(e.number, kPathFileAccessError);
    EXPECT_EQ(e.site, decoder_site::read);
    EXPECT_EQ(e.systemError, EIO);
  }
}

// ---- The blocks ----

// The ids of this process's threads other than the calling one.
std::vector<std::string> otherThreads() {
  std::vector<std::string> ids;
  const std::string self = std::to_string(gettid());
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (task.path().filename() != self) ids.push_back(task.path().filename());
  }
  return ids;
}

// Waits until the thread has ended or sleeps on a futex (the decoding
// thread's wait for a free block), so that it has filled every block it may.
void waitUntilWaiting(const std::string& thread) {
  const std::string task = "/proc/self/task/" + thread;
  for (;;) {
    std::ifstream stat(task + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return;  // ended
    const std::size_t end = line.rfind(')');
    const char state = end != std::string::npos && end + 2 < line.size() ? line[end + 2] : '?';
    std::ifstream wchanFile(task + "/wchan");
    std::string wchan;
    std::getline(wchanFile, wchan);
    // Where the kernel does not say where a thread sleeps (wchan "0"),
    // sleeping is taken for the wait.
    const bool onFutex = wchan.find("futex") != std::string::npos || wchan == "0" || wchan.empty();
    if (state == 'Z' || state == 'X' || (state == 'S' && onFutex)) return;
    std::this_thread::yield();
  }
}

// A log of many blocks comes out whole and in order while the caller holds
// its last two blocks: each block is still as it was given after the next,
// even when the decoding thread has run as far ahead as it may.
TEST_F(LogDecoderTest, ALongLogComesOutWholeWhileTheCallerHoldsTwoBlocks) {
  const std::string text = numberedLines(5 << 20);
  const std::string file = gzipped(text);
  for (bool fromPipe : {false, true}) {
    SCOPED_TRACE(fromPipe ? "pipe" : "file");
    std::optional<FilledPipe> pipe;
    if (fromPipe) pipe.emplace(file);
    const std::vector<std::string> before = otherThreads();
    LogDecoder decoder(fromPipe ? pipe->readEnd() : fileOf(file), !fromPipe);
    ASSERT_TRUE(decoder.nextLog());
    std::string decoding;
    for (const std::string& id : otherThreads()) {
      if (std::find(before.begin(), before.end(), id) == before.end()) decoding = id;
    }
    ASSERT_FALSE(decoding.empty()) << "no decoding thread";
    std::span<const unsigned char> previous;
    std::size_t previousAt = 0, at = 0, blocks = 0;
    const auto matches = [&](std::span<const unsigned char> block, std::size_t from) {
      return from + block.size() <= text.size() &&
             std::memcmp(block.data(), text.data() + from, block.size()) == 0;
    };
    for (auto block = decoder.next(); !block.empty(); block = decoder.next()) {
      if (!fromPipe) waitUntilWaiting(decoding);
      ++blocks;
      ASSERT_LE(block.size(), 256u * 1024u);
      ASSERT_TRUE(matches(block, at)) << "block " << blocks << " at " << at;
      if (!previous.empty()) {
        ASSERT_TRUE(matches(previous, previousAt)) << "the block before, after block " << blocks;
      }
      previous = block;
      previousAt = at;
      at += block.size();
    }
    // The end: the last block is still whole after the empty one.
    ASSERT_TRUE(matches(previous, previousAt));
    EXPECT_EQ(at, text.size());
    EXPECT_GE(blocks, 20u);
    EXPECT_FALSE(decoder.nextLog());
    EXPECT_EQ(decoder.fileBytesRead(), file.size());
  }
}

// A regular file is read with pread: the fd's own offset stays at 0, and the
// caller still reads the same bytes through it.
TEST_F(LogDecoderTest, ReadingAFileLeavesItsOffsetAlone) {
  const std::string file = gzipped(numberedLines(1 << 20));
  const int fd = fileOf(file);
  {
    LogDecoder decoder(fd, true);
    EXPECT_EQ(decoder.kind(), LogKind::compressed);
    ASSERT_TRUE(decoder.nextLog());
    std::size_t decoded = 0;
    for (auto block = decoder.next(); !block.empty(); block = decoder.next()) decoded += block.size();
    EXPECT_EQ(decoded, numberedLines(1 << 20).size());
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 0);
  }
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 0);
  char start[4] = {};
  ASSERT_EQ(read(fd, start, sizeof start), 4);
  EXPECT_EQ(std::string(start, 4), file.substr(0, 4));
}

// ---- The decoding thread ----

// The mask of blocked signals of each thread of this process but the
// calling one, from /proc.
std::vector<std::uint64_t> otherThreadsBlocked() {
  std::vector<std::uint64_t> masks;
  const std::string self = std::to_string(gettid());
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == self) continue;
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("SigBlk:", 0) == 0) masks.push_back(std::stoull(line.substr(7), nullptr, 16));
    }
  }
  return masks;
}

// The decoding thread takes no signal, and destroying the decoder ends its
// wait on a pipe whose writer keeps it open without writing.
TEST_F(LogDecoderTest, TheDecodingThreadBlocksSignalsAndStopsOnAnIdlePipe) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], kJanuary.data(), kJanuary.size()), static_cast<ssize_t>(kJanuary.size()));
  const std::size_t threadsBefore = otherThreadsBlocked().size();
  {
    LogDecoder decoder(ends[0], false);
    EXPECT_EQ(decoder.kind(), LogKind::plain);
    ASSERT_TRUE(decoder.nextLog());
    std::vector<std::uint64_t> masks;
    while ((masks = otherThreadsBlocked()).size() == threadsBefore) std::this_thread::yield();
    ASSERT_EQ(masks.size(), threadsBefore + 1);
    const std::uint64_t wanted = (1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1)) | (1ull << (SIGHUP - 1)) |
                                 (1ull << (SIGQUIT - 1)) | (1ull << (SIGALRM - 1)) | (1ull << (SIGCHLD - 1));
    EXPECT_EQ(masks.back() & wanted, wanted);
  }  // the thread waits in the pipe here
  EXPECT_EQ(otherThreadsBlocked().size(), threadsBefore);
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
}  // namespace calloscn
