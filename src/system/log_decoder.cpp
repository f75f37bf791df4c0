#include "system/log_decoder.h"

#include <archive.h>
#include <archive_entry.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <exception>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "system/archive_library.h"
#include "system/sysio.h"

namespace calloscn {

LogDecodeError::LogDecodeError(Site site, std::string member, std::string reason)
    : RunError(kPathFileAccessError, site), member(std::move(member)), reason(std::move(reason)) {}

namespace {

// libarchive's functions, once openOuter has loaded it: nothing calls one
// before.
const ArchiveLibrary& lib() { return *archiveLibrary(); }

// The decoded bytes go out in blocks of a small fixed pool: the reader holds
// its last two, the decoding thread fills the others, so memory stays the
// same however long the log is.
constexpr std::size_t kBlockSize = 256 * 1024;
constexpr std::size_t kBlocks = 4;
// One read of the file, compressed bytes.
constexpr std::size_t kInputSize = 256 * 1024;
// The first bytes looked at before libarchive sees the file: enough for the
// longest signature below.
constexpr std::size_t kHeadSize = 6;

// ARJ, which libarchive cannot read, begins with its header id 0x60 0xEA.
bool isArj(const void* bytes, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  return size >= 2 && p[0] == 0x60 && p[1] == 0xEA;
}

// Whether a file that begins with these bytes may be one that libarchive is
// let read: a gzip, bzip2, xz or zstd stream (a zstd skippable frame too),
// a ZIP (also one behind a self-extracting program, "MZ"), or an LHA
// archive, whose method id stands from its third byte. A caller log begins
// with none of them, and is then found plain without opening libarchive,
// which would read far more of it to decide: a run of thirty logs of a few
// megabytes spent a tenth of its time there.
bool mayBeEncoded(const unsigned char* p, std::size_t size) {
  const auto starts = [&](std::string_view signature, std::size_t at = 0) {
    return size >= at + signature.size() && std::memcmp(p + at, signature.data(), signature.size()) == 0;
  };
  using namespace std::string_view_literals;
  return starts("\x1f\x8b"sv) || starts("BZh"sv) || starts("\xfd" "7zXZ\0"sv) || starts("\x28\xb5\x2f\xfd"sv) ||
         (size >= 4 && (p[0] & 0xF0) == 0x50 && p[1] == 0x2A && p[2] == 0x4D && p[3] == 0x18) || starts("PK"sv) ||
         starts("MZ"sv) || starts("-lh"sv, 2) || starts("-lz"sv, 2) || starts("-pm"sv, 2);
}

// The codecs libarchive may decode, each with the first bytes of its stream.
// Where a libarchive was built without one, enabling it answers ARCHIVE_WARN
// and would have libarchive run an outside program to decode it; the
// program never lets one run (it is often run as root), so that codec stays
// off and a file of it is refused by its signature rather than read as text.
struct Codec {
  const char* name;
  decltype(ArchiveLibrary::archive_read_support_filter_gzip) ArchiveLibrary::*enable;
  std::string_view signature;
};
using namespace std::string_view_literals;
const Codec kCodecs[] = {
    {"gzip", &ArchiveLibrary::archive_read_support_filter_gzip, "\x1f\x8b"sv},
    {"bzip2", &ArchiveLibrary::archive_read_support_filter_bzip2, "BZh"sv},
    {"xz", &ArchiveLibrary::archive_read_support_filter_xz, "\xfd" "7zXZ\0"sv},
    {"zstd", &ArchiveLibrary::archive_read_support_filter_zstd, "\x28\xb5\x2f\xfd"sv},
};

// The codecs this libarchive decodes itself, one bit each, found once with a
// reader made only to ask.
unsigned builtInCodecs() {
  static const unsigned codecs = [] {
    unsigned found = 0;
    for (std::size_t i = 0; i < std::size(kCodecs); ++i) {
      struct archive* probe = lib().archive_read_new();
      if (probe == nullptr) continue;
      if ((lib().*kCodecs[i].enable)(probe) == ARCHIVE_OK) found |= 1u << i;
      lib().archive_read_free(probe);
    }
    return found;
  }();
  return codecs;
}

// The codec whose signature the bytes begin with that this libarchive lacks;
// nullptr when none.
const char* missingCodec(const void* bytes, std::size_t size) {
  const std::string_view head(static_cast<const char*>(bytes), size);
  for (std::size_t i = 0; i < std::size(kCodecs); ++i) {
    if ((builtInCodecs() & (1u << i)) == 0 && head.starts_with(kCodecs[i].signature)) return kCodecs[i].name;
  }
  return nullptr;
}

struct ArchiveFree {
  void operator()(struct archive* a) const { lib().archive_read_free(a); }
};
using Reader = std::unique_ptr<struct archive, ArchiveFree>;

std::string errorText(struct archive* a) {
  const char* text = a == nullptr ? nullptr : lib().archive_error_string(a);
  return text != nullptr && *text != '\0' ? text : "the data cannot be decoded";
}

// A reader that knows only the codecs and formats a caller log may come in.
Reader newReader(bool seekableZip, Site site) {
  Reader reader(lib().archive_read_new());
  if (!reader) throw RunError(kOutOfMemory, site);
  struct archive* a = reader.get();
  const auto check = [&](int result) {
    if (result != ARCHIVE_OK) throw LogDecodeError(site, "", errorText(a));
  };
  for (std::size_t i = 0; i < std::size(kCodecs); ++i) {
    if (builtInCodecs() & (1u << i)) check((lib().*kCodecs[i].enable)(a));
  }
  check(seekableZip ? lib().archive_read_support_format_zip_seekable(a) : lib().archive_read_support_format_zip_streamable(a));
  check(lib().archive_read_support_format_lha(a));
  check(lib().archive_read_support_format_raw(a));
  return reader;
}

// Thrown on the decoding thread when the decoder is being destroyed.
struct Stopped {};

}  // namespace

struct LogDecoder::State {
  enum class Event { header, data, endOfLog, endOfFile, failure };
  struct Slot {
    Event event = Event::endOfFile;
    std::size_t length = 0;  // data: the bytes in the slot's block
    std::string name;        // header
    bool isArchive = false;  // header
    std::exception_ptr failure;
  };

  int fd;
  bool seekable;
  LogKind kind = LogKind::plain;
  bool unopened = false;  // a plain file that libarchive has not been opened on

  // Reading the file (the decoding thread's once it runs).
  std::unique_ptr<unsigned char[]> input{new unsigned char[kInputSize]};
  std::size_t pending = 0;  // bytes of input read while recognising a pipe, handed over first
  std::int64_t position = 0;
  std::atomic<std::uint64_t> furthest{0};
  int readErrno = 0;  // the failing read's errno
  int wake = -1;      // an eventfd that ends a wait for a pipe when the decoder stops

  Reader outer;  // the file
  Reader inner;  // the current member of an archive
  struct archive_entry* firstEntry = nullptr;
  int firstResult = ARCHIVE_EOF;
  // The current member's first bytes, peeked from the outer reader, for the
  // inner reader's first read; and what failed in the outer reader beneath it.
  const void* peekData = nullptr;
  std::size_t peekSize = 0;
  bool peekPending = false;
  std::string outerReason;

  // The pool and its hand-over. Slot n (counting from 0 for the whole run)
  // is slots[n % kBlocks]; the thread fills slot n only while n < keepFrom +
  // kBlocks, keepFrom being the oldest slot the reader may still look at.
  std::unique_ptr<unsigned char[]> pool{new unsigned char[kBlocks * kBlockSize]};
  Slot slots[kBlocks];
  std::mutex mutex;
  std::condition_variable filled;  // a slot was filled
  std::condition_variable freed;   // the reader let a slot go, or the decoder stops
  std::uint64_t produced = 0;
  std::uint64_t consumed = 0;
  std::uint64_t keepFrom = 0;
  bool stopping = false;
  std::thread worker;

  // The reader's side.
  std::string name;
  bool isArchive = false;
  bool inLog = false;
  bool done = false;
  bool heldOne = false;        // next() gave a block since the last nextLog()
  std::uint64_t lastNext = 0;  // the slot next() took last
  std::exception_ptr failed;   // thrown again by every later call

  State(int fd, bool seekable) : fd(fd), seekable(seekable) {}

  ~State() {
    if (worker.joinable()) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
      }
      freed.notify_all();
      if (wake >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wake, &one, sizeof one);
      }
      worker.join();
    }
    inner.reset();
    outer.reset();
    if (wake >= 0) ::close(wake);
  }

  void tookUpTo(std::int64_t end) {
    if (end > 0 && static_cast<std::uint64_t>(end) > furthest.load(std::memory_order_relaxed)) {
      furthest.store(static_cast<std::uint64_t>(end), std::memory_order_relaxed);
    }
  }

  // A read of the pipe that the decoder's stop can end: poll waits for the
  // pipe or for the wake-up, so a writer that keeps the pipe open without
  // writing does not hold up the destructor.
  ssize_t readPipe(void* into, std::size_t count) {
    for (;;) {
      if (wake >= 0) {
        pollfd waits[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
          if (errno == EINTR) continue;
          return -1;
        }
        if (waits[1].revents != 0) {
          errno = ECANCELED;
          return -1;
        }
      }
      const ssize_t n = sysCalls().read(fd, into, count);
      if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      return n;
    }
  }

  // libarchive's read of the file.
  static la_ssize_t readFile(struct archive* a, void* data, const void** buffer) {
    State& s = *static_cast<State*>(data);
    *buffer = s.input.get();
    if (s.pending > 0) return static_cast<la_ssize_t>(std::exchange(s.pending, 0));
    const ssize_t n = s.seekable ? preadAt(s.fd, s.input.get(), kInputSize, s.position)
                                 : s.readPipe(s.input.get(), kInputSize);
    if (n < 0) {
      s.readErrno = errno;
      lib().archive_set_error(a, errno, "%s", std::strerror(errno));
      return ARCHIVE_FATAL;
    }
    s.position += n;
    s.tookUpTo(s.position);
    return n;
  }

  // libarchive's seek in a regular file (the ZIP reader finds the central
  // directory at the end).
  static la_int64_t seekFile(struct archive* a, void* data, la_int64_t offset, int whence) {
    State& s = *static_cast<State*>(data);
    std::int64_t base = 0;
    if (whence == SEEK_CUR) {
      base = s.position;
    } else if (whence == SEEK_END) {
      struct stat st;
      if (sysCalls().fstat(s.fd, &st) != 0) {
        s.readErrno = errno;
        lib().archive_set_error(a, errno, "%s", std::strerror(errno));
        return ARCHIVE_FATAL;
      }
      base = st.st_size;
    }
    if (offset < -base) {
      lib().archive_set_error(a, EINVAL, "a seek before the start of the file");
      return ARCHIVE_FATAL;
    }
    s.position = base + offset;
    return s.position;
  }

  // The inner reader's read: the current member's bytes from the outer one.
  static la_ssize_t readMember(struct archive* a, void* data, const void** buffer) {
    State& s = *static_cast<State*>(data);
    if (s.peekPending) {
      s.peekPending = false;
      *buffer = s.peekData;
      return static_cast<la_ssize_t>(s.peekSize);
    }
    for (;;) {
      std::size_t size = 0;
      la_int64_t offset = 0;
      const int r = lib().archive_read_data_block(s.outer.get(), buffer, &size, &offset);
      if (r == ARCHIVE_EOF) return 0;
      if (r != ARCHIVE_OK) {
        s.outerReason = errorText(s.outer.get());
        lib().archive_set_error(a, EIO, "%s", s.outerReason.c_str());
        return ARCHIVE_FATAL;
      }
      if (size > 0) return static_cast<la_ssize_t>(size);
    }
  }

  // The failure of reader `a`: the system's for a failing read, else the
  // outer reader's beneath a member, else the reader's own.
  [[noreturn]] void fail(Site site, struct archive* a, const std::string& member) {
    if (readErrno != 0) throw RunError(kPathFileAccessError, site, readErrno);
    if (!outerReason.empty()) throw LogDecodeError(site, member, outerReason);
    throw LogDecodeError(site, member, errorText(a));
  }

  // The first bytes of a file that can be read at any offset.
  std::size_t readHead(unsigned char (&headBytes)[kHeadSize]) const {
    std::size_t got = 0;
    while (got < kHeadSize) {
      const ssize_t n = preadAt(fd, headBytes + got, kHeadSize - got, static_cast<off_t>(got));
      if (n < 0) throw RunError(kPathFileAccessError, decoder_site::open, errno);
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    return got;
  }

  // Recognises the file by its first bytes; see LogDecoder::LogDecoder.
  void recognise() {
    unsigned char headBytes[kHeadSize];
    const unsigned char* head = headBytes;
    std::size_t got = 0;
    if (seekable) {
      got = readHead(headBytes);
    } else {
      wake = ::eventfd(0, EFD_CLOEXEC);
      if (wake < 0) throw RunError(kPathFileAccessError, decoder_site::open, errno);
      while (pending < kHeadSize) {
        const ssize_t n = readPipe(input.get() + pending, kInputSize - pending);
        if (n < 0) throw RunError(kPathFileAccessError, decoder_site::open, errno);
        if (n == 0) break;
        pending += static_cast<std::size_t>(n);
      }
      got = pending;
      head = input.get();
      position = static_cast<std::int64_t>(pending);
    }
    tookUpTo(static_cast<std::int64_t>(got));
    if (got == 0) return;  // an empty log, plain
    if (isArj(head, got)) throw LogDecodeError(decoder_site::open, "", "an ARJ archive, which cannot be read");
    if (seekable && !mayBeEncoded(head, got)) {
      unopened = true;  // opened only if its bytes are asked for after all
      return;
    }
    openOuter(head, got);
  }

  // A plain file whose bytes are asked for after all comes through
  // libarchive as any other.
  void openUnopened() {
    if (!unopened) return;
    unopened = false;
    unsigned char headBytes[kHeadSize];
    openOuter(headBytes, readHead(headBytes));
  }

  // Opens libarchive on the file whose first bytes are head.
  void openOuter(const unsigned char* head, std::size_t got) {
    if (archiveLibrary() == nullptr) {
      throw LogDecodeError(decoder_site::open, "",
                           std::string("libarchive ") + archiveLibraryPath() + ": " + archiveLibraryFault());
    }
    outer = newReader(seekable, decoder_site::open);
    struct archive* a = outer.get();
    const auto check = [&](int result) {
      if (result != ARCHIVE_OK) throw LogDecodeError(decoder_site::open, "", errorText(a));
    };
    check(lib().archive_read_set_read_callback(a, readFile));
    if (seekable) check(lib().archive_read_set_seek_callback(a, seekFile));
    check(lib().archive_read_set_callback_data(a, this));
    if (lib().archive_read_open1(a) < ARCHIVE_WARN) fail(decoder_site::open, a, "");
    firstResult = lib().archive_read_next_header(a, &firstEntry);
    if (firstResult < ARCHIVE_WARN) fail(decoder_site::open, a, "");
    if (lib().archive_format(a) != ARCHIVE_FORMAT_RAW) {
      kind = LogKind::archive;
    } else if (lib().archive_filter_code(a, 0) != ARCHIVE_FILTER_NONE) {
      kind = LogKind::compressed;
    } else if (const char* codec = missingCodec(head, got)) {
      throw LogDecodeError(decoder_site::open, "",
                           std::string("a ") + codec + " file, which this libarchive cannot decode by itself");
    }
  }

  // The decoding thread's side of the pool.
  std::size_t acquire() {
    std::unique_lock<std::mutex> lock(mutex);
    freed.wait(lock, [&] { return stopping || produced < keepFrom + kBlocks; });
    if (stopping) throw Stopped{};
    return static_cast<std::size_t>(produced % kBlocks);
  }

  void publish() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      ++produced;
    }
    filled.notify_one();
  }

  void emit(Event event, std::string header = {}, bool archive = false) {
    Slot& slot = slots[acquire()];
    slot.event = event;
    slot.length = 0;
    slot.name = std::move(header);
    slot.isArchive = archive;
    publish();
  }

  // Decodes the current log of reader `a` into the pool, then its end.
  void pump(struct archive* a, const std::string& member) {
    std::size_t index = acquire();
    std::size_t length = 0;
    const auto give = [&](Event event) {
      slots[index].event = event;
      slots[index].length = length;
      publish();
    };
    for (;;) {
      const void* bytes = nullptr;
      std::size_t size = 0;
      la_int64_t offset = 0;
      const int r = lib().archive_read_data_block(a, &bytes, &size, &offset);
      if (r == ARCHIVE_EOF) break;
      if (r != ARCHIVE_OK) {
        if (length > 0) give(Event::data);
        fail(decoder_site::read, a, member);
      }
      const auto* from = static_cast<const unsigned char*>(bytes);
      while (size > 0) {
        const std::size_t n = std::min(size, kBlockSize - length);
        std::memcpy(pool.get() + index * kBlockSize + length, from, n);
        length += n;
        from += n;
        size -= n;
        if (length == kBlockSize) {
          give(Event::data);
          index = acquire();
          length = 0;
        }
      }
    }
    if (length > 0) {
      give(Event::data);
      index = acquire();
      length = 0;
    }
    give(Event::endOfLog);
  }

  // One file member of the archive: looked at through an inner reader of
  // its own, which decodes a compressed member and finds a nested archive.
  void decodeMember(const std::string& member) {
    outerReason.clear();
    const void* bytes = nullptr;
    std::size_t size = 0;
    int r;
    do {
      la_int64_t offset = 0;
      r = lib().archive_read_data_block(outer.get(), &bytes, &size, &offset);
    } while (r == ARCHIVE_OK && size == 0);
    if (r == ARCHIVE_EOF) {  // an empty member
      emit(Event::header, member);
      emit(Event::endOfLog);
      return;
    }
    if (r != ARCHIVE_OK) {
      emit(Event::header, member);
      fail(decoder_site::read, outer.get(), member);
    }
    if (isArj(bytes, size)) {
      emit(Event::header, member, true);
      emit(Event::endOfLog);
      return;
    }
    if (const char* codec = missingCodec(bytes, size)) {
      emit(Event::header, member);
      throw LogDecodeError(decoder_site::read, member,
                           std::string("a ") + codec + " member, which this libarchive cannot decode by itself");
    }
    peekData = bytes;
    peekSize = size;
    peekPending = true;
    inner = newReader(false, decoder_site::read);
    struct archive* a = inner.get();
    const auto opened = [&] {
      if (lib().archive_read_set_read_callback(a, readMember) != ARCHIVE_OK ||
          lib().archive_read_set_callback_data(a, this) != ARCHIVE_OK || lib().archive_read_open1(a) < ARCHIVE_WARN) {
        return false;
      }
      struct archive_entry* entry = nullptr;
      return lib().archive_read_next_header(a, &entry) >= ARCHIVE_WARN;
    };
    if (!opened()) {
      emit(Event::header, member);
      fail(decoder_site::read, a, member);
    }
    if (lib().archive_format(a) != ARCHIVE_FORMAT_RAW) {
      emit(Event::header, member, true);
      emit(Event::endOfLog);
    } else {
      emit(Event::header, member);
      pump(a, member);
    }
    inner.reset();
  }

  void produce() {
    try {
      if (!outer) {  // an empty file: one empty log
        emit(Event::header);
        emit(Event::endOfLog);
        emit(Event::endOfFile);
        return;
      }
      struct archive_entry* entry = firstEntry;
      int r = firstResult;
      for (bool first = true;; first = false) {
        if (!first) {
          r = lib().archive_read_next_header(outer.get(), &entry);
          if (r < ARCHIVE_WARN) fail(decoder_site::member, outer.get(), "");
        }
        if (r == ARCHIVE_EOF) {
          emit(Event::endOfFile);
          return;
        }
        if (kind != LogKind::archive) {
          emit(Event::header);
          pump(outer.get(), "");
          continue;
        }
        if (lib().archive_entry_filetype(entry) != AE_IFREG) continue;
        const char* path = lib().archive_entry_pathname(entry);
        if (path == nullptr) path = lib().archive_entry_pathname_utf8(entry);
        decodeMember(path != nullptr ? path : "");
      }
    } catch (const Stopped&) {
    } catch (...) {
      try {
        Slot& slot = slots[acquire()];
        slot.event = Event::failure;
        slot.failure = std::current_exception();
        publish();
      } catch (const Stopped&) {
      }
    }
  }

  // Starts the decoding thread with every signal blocked, so that a signal
  // sent to the process is taken by the program's own threads, whose
  // handlers and clean-ups run there.
  void start() {
    if (worker.joinable()) return;
    openUnopened();
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    try {
      worker = std::thread([this] { produce(); });
    } catch (const std::system_error& e) {
      pthread_sigmask(SIG_SETMASK, &before, nullptr);
      throw RunError(kPathFileAccessError, decoder_site::member, e.code().value());
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }

  // The reader's side: the next filled slot, waiting for it. keepFrom is
  // set by the caller before the lock is let go.
  Slot& take(std::unique_lock<std::mutex>& lock, std::uint64_t& number) {
    filled.wait(lock, [&] { return produced > consumed; });
    number = consumed++;
    return slots[number % kBlocks];
  }
};

LogDecoder::LogDecoder(int fd, bool seekable) : state_(std::make_unique<State>(fd, seekable)) {
  state_->recognise();
}

LogDecoder::~LogDecoder() = default;

LogKind LogDecoder::kind() const { return state_->kind; }

// Moving on gives up the blocks of the log before.
bool LogDecoder::nextLog() {
  State& s = *state_;
  if (s.failed) std::rethrow_exception(s.failed);
  if (s.done) return false;
  s.start();
  for (;;) {
    std::unique_lock<std::mutex> lock(s.mutex);
    std::uint64_t number;
    State::Slot& slot = s.take(lock, number);
    s.keepFrom = s.consumed;
    s.heldOne = false;
    const State::Event event = slot.event;
    if (event == State::Event::header) {
      s.name = slot.name;
      s.isArchive = slot.isArchive;
    } else if (event == State::Event::failure) {
      s.failed = slot.failure;
    }
    lock.unlock();
    s.freed.notify_one();
    switch (event) {
      case State::Event::header:
        s.inLog = true;
        return true;
      case State::Event::endOfFile:
        s.done = true;
        s.inLog = false;
        s.name.clear();
        s.isArchive = false;
        return false;
      case State::Event::failure:
        s.inLog = false;
        std::rethrow_exception(s.failed);
      default:
        break;  // the rest of the log before
    }
  }
}

const std::string& LogDecoder::memberName() const { return state_->name; }

bool LogDecoder::memberIsArchive() const { return state_->isArchive; }

std::span<const unsigned char> LogDecoder::next() {
  State& s = *state_;
  if (s.failed) std::rethrow_exception(s.failed);
  if (!s.inLog) return {};
  std::unique_lock<std::mutex> lock(s.mutex);
  std::uint64_t number;
  State::Slot& slot = s.take(lock, number);
  // The block taken now and the one before it stay; older ones go back.
  s.keepFrom = s.heldOne ? s.lastNext : number;
  s.lastNext = number;
  s.heldOne = true;
  const State::Event event = slot.event;
  const std::size_t length = slot.length;
  if (event == State::Event::failure) s.failed = slot.failure;
  lock.unlock();
  s.freed.notify_one();
  if (event == State::Event::data) {
    return {s.pool.get() + (number % kBlocks) * kBlockSize, length};
  }
  s.inLog = false;
  if (event == State::Event::failure) std::rethrow_exception(s.failed);
  return {};
}

std::uint64_t LogDecoder::fileBytesRead() const { return state_->furthest.load(std::memory_order_relaxed); }

}  // namespace calloscn
