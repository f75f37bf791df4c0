#include "text/item_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "text/byte_search.h"
#include "text/place_finder.h"
#include "system/log_decoder.h"
#include "system/file_registry.h"
#include "text/number_forms.h"
#include "system/paths.h"
#include "text/plain_stretch.h"
#include "system/run_error.h"
#include "system/sysio.h"

namespace calloscn {

namespace {

// Caller logs run to gigabytes, so the reader takes them in large gulps;
// the buffer and the one reused item copy stay far below a megabyte.
constexpr size_t kBufferSize = 256 * 1024;
constexpr unsigned char kCtrlZ = 26;
constexpr size_t kMaxItem = static_cast<size_t>(kMaxTextLength);

// The buffer starts on a page boundary. The kernel copies file pages into
// it, and some processors copy far slower when source and destination sit
// at nearly the same offset within their pages, as they would with the
// allocator's usual 16-byte offset.
constexpr std::align_val_t kBufferAlignment{4096};

struct BufferDeleter {
  void operator()(unsigned char* p) const { ::operator delete[](p, kBufferAlignment); }
};

enum class ItemKind { text, number, quoted };

// The bytes that end or interrupt an item of each kind: its separators,
// the line ends, NUL (dropped) and CTRL-Z (the end of the file). Reading
// a gigabyte caller log item by item spends nearly all its time here.
size_t findItemStop(ItemKind kind, const unsigned char* p, size_t n) {
  switch (kind) {
    case ItemKind::text: return findFirstOf<',', '\r', '\n', 0, kCtrlZ>(p, n);
    case ItemKind::number: return findFirstOf<',', ' ', '\r', '\n', 0, kCtrlZ>(p, n);
    case ItemKind::quoted: return findFirstOf<'"', 0, kCtrlZ>(p, n);
  }
  return n;
}

}  // namespace

struct ItemReader::State {
  int fd = -1;
  std::unique_ptr<unsigned char[], BufferDeleter> buffer;
  // The bytes being read: the buffer's, or the decoder's block.
  const unsigned char* data = nullptr;
  size_t pos = 0;  // next byte to deliver
  size_t len = 0;  // bytes in the buffer; cut back to a CTRL-Z once met
  off_t bytesRead = 0;  // taken from the file since it was opened
  off_t bufferOffset = 0;  // the file offset of the buffer's first byte
  std::uint64_t lengthAtOpen = 0;
  // Set at the physical end of the file or at a CTRL-Z; from then on no
  // byte of the file is read.
  bool atEndOfFile = false;
  // The previous item ended with a CR as the buffer's last byte: an LF
  // that follows belongs to the same line end. Settled by the next call,
  // so that the item just returned can stay a view into the buffer.
  bool lineEndPending = false;
  // The previous item was quoted, or a number ended at a blank: the blanks
  // and the one separator or line end after it still have to be skipped.
  bool tailPending = false;
  // Holds an item that spans a buffer refill or had NULs dropped. Reused,
  // so reading allocates nothing per item.
  std::string copy;
  off_t copyStart = 0;  // the file offset of the first byte put in `copy`
  // Where the item begins that was refused as longer than the text limit;
  // -1 while none was.
  off_t refusedItemStart = -1;
  std::string_view lastNumber;  // the last number item's bytes
  int registryTicket = 0;
  FileIdentity identity;  // the file opened last
  bool regularFile = false;  // else a pipe or a device: standard input only

  // A log read once as it comes, from a decoder (a compressed log, an
  // archive member, a pipe): its bytes come in the decoder's blocks, of
  // which the one before the current is still valid, so that an item that
  // began in it can still be traced to its bytes. No byte is read twice:
  // the places asked for are found as the blocks go past.
  LogDecoder* decoder = nullptr;
  const unsigned char* previousData = nullptr;
  size_t previousLen = 0;
  off_t previousOffset = 0;
  PlaceFinder finder;
  std::vector<std::uint64_t> watched;  // the offsets given to the finder, in order
  std::vector<std::optional<LinePlace>> found;  // their places, once the finder is done
  bool placesDone = false;

  // The offset of the index-th byte from copyStart on, NULs not counted,
  // in the two blocks of a decoder's log still held; nothing when the item
  // began before them.
  std::optional<std::uint64_t> offsetInBlocks(off_t from, size_t index) const {
    const struct { const unsigned char* bytes; size_t size; off_t offset; } blocks[2] = {
        {previousData, previousLen, previousOffset}, {data, len, bufferOffset}};
    for (const auto& block : blocks) {
      if (block.bytes == nullptr) continue;
      for (off_t at = std::max(from, block.offset); at < block.offset + static_cast<off_t>(block.size); ++at) {
        if (block.bytes[at - block.offset] == 0) continue;
        if (index == 0) return static_cast<std::uint64_t>(at);
        --index;
      }
      if (from < block.offset) return std::nullopt;
    }
    return std::nullopt;
  }

  // The places of watched offsets, once the finder is done.
  std::vector<std::optional<LinePlace>> watchedPlaces(const std::vector<std::uint64_t>& offsets) {
    finishPlaces();
    std::vector<std::optional<LinePlace>> places;
    for (const std::uint64_t offset : offsets) {
      const auto at = std::lower_bound(watched.begin(), watched.end(), offset);
      if (at == watched.end() || *at != offset) {
        places.emplace_back();
      } else {
        places.push_back(found[static_cast<size_t>(at - watched.begin())]);
      }
    }
    return places;
  }

  // Takes the open descriptor fd of a file that st describes.
  void adopt(int fd, const struct stat& st);

  // Reading starts at the stream's first byte, nothing read or refused yet.
  void startStream() {
    pos = len = 0;
    bytesRead = bufferOffset = 0;
    refusedItemStart = -1;
    lastNumber = {};
    atEndOfFile = lineEndPending = tailPending = false;
  }

  // The decoder's next block; false at the log's end.
  bool refillFromDecoder() {
    // The block before the current one is no longer valid after the
    // decoder's next block: its bytes go past the finder first.
    if (previousLen > 0) finder.feed(previousData, previousLen);
    previousData = data;
    previousLen = len;
    previousOffset = bufferOffset;
    const std::span<const unsigned char> block = decoder->next();
    data = block.data();
    pos = 0;
    len = block.size();
    bufferOffset = bytesRead;
    bytesRead += static_cast<off_t>(len);
    if (len == 0) atEndOfFile = true;
    return len > 0;
  }

  // Completes the places asked for of a log read from a decoder: the
  // blocks still held go past the finder, then, when a place needs the
  // bytes after them (the rest of its line), those that follow, up to a
  // CTRL-Z or the log's end. The reader is at its end afterwards.
  void finishPlaces() {
    if (placesDone) return;
    placesDone = true;
    if (previousLen > 0) finder.feed(previousData, previousLen);
    previousLen = 0;
    if (len > 0) finder.feed(data, len);
    len = pos = 0;
    while (!atEndOfFile && !finder.complete()) {
      const std::span<const unsigned char> block = decoder->next();
      if (block.empty()) break;
      const size_t stop = findFirstOf<kCtrlZ>(block.data(), block.size());
      finder.feed(block.data(), stop);
      if (stop < block.size()) break;
    }
    atEndOfFile = true;
    finder.end();
    found = finder.take();
  }

  // Loads the next stretch of the file; false at its end.
  bool refill() {
    if (atEndOfFile) return false;
    if (decoder) return refillFromDecoder();
    // Taken at the first read, and given back when the file is closed: a
    // run holds every log open, and reads one after the other.
    if (!buffer) {
      buffer.reset(new (kBufferAlignment) unsigned char[kBufferSize]);
      copy.reserve(kMaxItem + 1);
    }
    ssize_t n;
    do {
      n = sysCalls().read(fd, buffer.get(), kBufferSize);
    } while (n < 0 && errno == EINTR);
    if (n < 0) throw RunError(kPathFileAccessError, reader_site::byte, errno);
    pos = 0;
    len = static_cast<size_t>(n);
    data = buffer.get();
    bufferOffset = bytesRead;
    bytesRead += n;
    if (n == 0) atEndOfFile = true;
    return n > 0;
  }

  // The next byte without taking it, or -1 at the end of the file.
  int peek() {
    if (pos == len && !refill()) return -1;
    unsigned char c = data[pos];
    if (c == kCtrlZ) {
      len = pos;
      atEndOfFile = true;
      return -1;
    }
    return c;
  }

  void skipBlanks() {
    for (;;) {
      while (pos < len && data[pos] == ' ') ++pos;
      if (pos < len || !refill()) return;
    }
  }

  // Finishes the line end or the tail of the previous item.
  void settle() {
    if (tailPending) {
      tailPending = false;
      skipBlanks();
      int c = peek();
      if (c == ',' || c == '\n') {
        ++pos;
      } else if (c == '\r') {
        ++pos;
        lineEndPending = true;
      }
    }
    if (lineEndPending) {
      lineEndPending = false;
      if (peek() == '\n') ++pos;
    }
  }

  // Collects the bytes of one item from the current position: up to a
  // separator, a line end or the end of the file for an unquoted item, up
  // to the closing quote (already past the opening one) for a quoted item.
  // The result lies in the buffer when it can, else in `copy`.
  std::string_view collect(ItemKind kind, Site site) {
    copy.clear();
    bool copied = false;
    size_t count = 0;  // bytes of the item so far, NULs not counted
    for (;;) {
      if (pos == len && !refill()) {
        if (kind == ItemKind::quoted) tailPending = true;
        return copied ? std::string_view(copy) : std::string_view();
      }
      const unsigned char* start = data + pos;
      size_t avail = len - pos;
      size_t stop = findItemStop(kind, start, avail);
      // An item above the text limit is refused as soon as it gets there,
      // so a line of a hundred megabytes costs no more memory than any.
      if (count + stop > kMaxItem) {
        // Nothing is copied yet only while the item's first bytes are
        // looked at, which then start at pos.
        refusedItemStart = copied ? copyStart : bufferOffset + static_cast<off_t>(pos);
        watch(static_cast<std::uint64_t>(refusedItemStart));
        pos += kMaxItem - count + 1;
        throw RunError(kIllegalFunctionCall, site);
      }
      count += stop;
      if (stop == avail || start[stop] == 0) {
        if (!copied) copyStart = bufferOffset + static_cast<off_t>(pos);
        copy.append(reinterpret_cast<const char*>(start), stop);
        copied = true;
        pos += stop == avail ? stop : stop + 1;
        continue;
      }
      std::string_view item;
      if (copied) {
        copy.append(reinterpret_cast<const char*>(start), stop);
        item = copy;
      } else {
        item = std::string_view(reinterpret_cast<const char*>(start), stop);
      }
      unsigned char c = start[stop];
      pos += stop;
      if (c == kCtrlZ) {
        len = pos;
        atEndOfFile = true;
        if (kind == ItemKind::quoted) tailPending = true;
        return item;
      }
      ++pos;
      if (c == '\r' && kind != ItemKind::quoted) {
        if (pos < len) {
          if (data[pos] == '\n') ++pos;
        } else {
          lineEndPending = true;
        }
      } else if (c == ' ' || c == '"') {
        tailPending = true;
      }
      return item;
    }
  }

  // Steps common to every read: the previous item finished, blanks
  // skipped, and error 62 when nothing is left to begin an item.
  void beginItem(Site site) {
    if (fd < 0) throw RunError(kBadFileNameOrNumber, site);
    settle();
    skipBlanks();
    if (peek() < 0) throw RunError(kInputPastEndOfFile, site);
  }

  // A place to find as the log goes past: only a log read from a decoder
  // needs to be told, before the finder has passed it.
  void watch(std::uint64_t offset) {
    if (!decoder || placesDone || offset < finder.fed()) return;
    if (!watched.empty() && offset < watched.back()) return;
    finder.want(offset);
    watched.push_back(offset);
  }

  double numberItem(Site site) {
    beginItem(site);
    lastNumber = collect(ItemKind::number, site);
    return readNumber(lastNumber);
  }
};

ItemReader::ItemReader() : state_(std::make_unique<State>()) {}

ItemReader::~ItemReader() { close(); }

namespace {

// What the file just opened on fd is, when taken says it may be read; else
// fd is closed and the run error raised, with the system's reason for a
// file that cannot be looked at.
template <typename Taken>
struct stat openedFile(int fd, Taken taken) {
  const SysCalls& sys = sysCalls();
  struct stat st;
  if (sys.fstat(fd, &st) != 0) {
    const int error = errno;
    sys.close(fd);
    throw RunError(kPathFileAccessError, reader_site::open, error);
  }
  if (!taken(st)) {
    sys.close(fd);
    throw RunError(kPathFileAccessError, reader_site::open);
  }
  return st;
}

}  // namespace

void ItemReader::open(std::string_view path) {
  State& s = *state_;
  if (s.fd >= 0) throw RunError(kFileAlreadyOpen, reader_site::open);
  std::string hostName = hostPath(path, reader_site::open);
  const SysCalls& sys = sysCalls();
  // Without O_NONBLOCK the opening of a named pipe would wait for a writer
  // that may never come; for a regular file the flag changes nothing.
  int fd;
  do {
    fd = sys.open(hostName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    throw RunError(runErrorFor(error, FileUse::reading), reader_site::open, error);
  }
  // Only a regular file is read. A directory cannot be; a pipe or a device
  // could block the run or never end it (/dev/zero is an endless run of
  // NULs, which are dropped, so its one item would never end), and a
  // terminal, such as a BBS machine's modem line, is never made the run's
  // own (O_NOCTTY) nor read. A file that cannot be looked at keeps the
  // system's reason.
  const struct stat st = openedFile(fd, [](const struct stat& file) { return S_ISREG(file.st_mode); });
  s.adopt(fd, st);
}

// Standard input is read from a descriptor of its own, so that closing the
// reader leaves it alone. A regular file (a redirection) is read as a
// named file is, from its start; anything else but a directory or a
// terminal (a pipe, a socket) only as it comes, from a decoder.
void ItemReader::openStandardInput() {
  State& s = *state_;
  if (s.fd >= 0) throw RunError(kFileAlreadyOpen, reader_site::open);
  const int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    const int error = errno;
    throw RunError(runErrorFor(error, FileUse::reading), reader_site::open, error);
  }
  const struct stat st =
      openedFile(fd, [fd](const struct stat& file) { return !S_ISDIR(file.st_mode) && isatty(fd) != 1; });
  // A redirection that another reader has moved on in is read from where
  // it stands, as a pipe is.
  const bool fromStart = S_ISREG(st.st_mode) && lseek(fd, 0, SEEK_CUR) == 0;
  s.adopt(fd, st);
  s.regularFile = fromStart;
}

void ItemReader::State::adopt(int descriptor, const struct stat& st) {
  fd = descriptor;
  data = buffer.get();
  regularFile = S_ISREG(st.st_mode);
  decoder = nullptr;
  startStream();
  registryTicket = file_registry::add({st.st_dev, st.st_ino, {}});
  identity = {st.st_dev, st.st_ino};
  lengthAtOpen = static_cast<std::uint64_t>(st.st_size);
}

bool ItemReader::atEnd() {
  State& s = *state_;
  if (s.fd < 0) throw RunError(kBadFileNameOrNumber, reader_site::atEnd);
  s.settle();
  return s.peek() < 0;
}

// A plain stretch is bytes that reading item by item could meet only as
// unquoted text items within the text limit: no double quote, NUL or
// CTRL-Z, and a comma, CR or LF at least every 16384 bytes. Items in it
// then end exactly at its commas, CRs and LFs, so the caller-log scan can
// look for markers in the stretch as a whole; bytes that do not qualify
// are read item by item. With a limit, the stretch ends at the last LF
// before that file offset, so that the reader comes to a line start that
// another reader of the same file begins at.
std::string_view ItemReader::takePlainStretch(std::uint64_t limit) {
  State& s = *state_;
  if (s.fd < 0) throw RunError(kBadFileNameOrNumber, reader_site::readText);
  s.settle();
  if (s.peek() < 0) return {};
  const unsigned char* start = s.data + s.pos;
  const auto here = static_cast<std::uint64_t>(s.bufferOffset) + s.pos;
  const size_t avail = limit - here < s.len - s.pos ? static_cast<size_t>(limit - here) : s.len - s.pos;
  const size_t length = plainStretchLength(start, avail);
  s.pos += length;
  return {reinterpret_cast<const char*>(start), length};
}

std::string ItemReader::readText() { return std::string(readTextView()); }

std::string_view ItemReader::readTextView() {
  State& s = *state_;
  const Site site = reader_site::readText;
  s.beginItem(site);
  if (s.data[s.pos] == '"') {
    ++s.pos;
    return s.collect(ItemKind::quoted, site);
  }
  std::string_view item = s.collect(ItemKind::text, site);
  size_t front = 0;
  while (front < item.size() && (item[front] == ' ' || item[front] == '\t' || item[front] == '\n'))
    ++front;
  item.remove_prefix(front);
  // A quote after leading tabs still opens a quoted text, but the item has
  // already been cut at its first comma.
  if (!item.empty() && item.front() == '"') {
    item.remove_prefix(1);
    return item.substr(0, item.find('"'));
  }
  size_t back = item.size();
  while (back > 0 && item[back - 1] == ' ') --back;
  return item.substr(0, back);
}

namespace {

// A number item read at site: an error of the number rule is the item
// read's own, at site; an error of reading the file keeps its own site.
template <typename Read>
auto readAtSite(Site site, Read read) {
  try {
    return read();
  } catch (const RunError& e) {
    throw RunError(e.number, e.site == reader_site::byte ? e.site : site, e.systemError);
  }
}

}  // namespace

std::int16_t ItemReader::readInteger() {
  return readAtSite(reader_site::readInteger, [this] { return roundToInteger(state_->numberItem(reader_site::readInteger)); });
}

float ItemReader::readSingle() {
  return readAtSite(reader_site::readSingle, [this] { return toSingle(state_->numberItem(reader_site::readSingle)); });
}

double ItemReader::readDouble() {
  return readAtSite(reader_site::readDouble, [this] { return state_->numberItem(reader_site::readDouble); });
}

// A file shorter than what was read from it was cut under the reader, as a
// caller log rotated by copying and truncating it is, so what was read
// need not be one file's contents. A file whose length cannot be found
// (an I/O error) keeps the system's reason, so that it does not read as
// one that became shorter.
void ItemReader::checkNotShortened() {
  State& s = *state_;
  if (s.fd < 0) throw RunError(kBadFileNameOrNumber, reader_site::length);
  struct stat st;
  if (sysCalls().fstat(s.fd, &st) != 0) throw RunError(kPathFileAccessError, reader_site::length, errno);
  // A compressed file is read whole by its decoder: it must be as long as
  // when it was opened. A pipe has no length to hold it to.
  if (s.decoder) {
    if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) < s.lengthAtOpen) {
      throw RunError(kPathFileAccessError, reader_site::length);
    }
    return;
  }
  if (st.st_size < s.bytesRead) throw RunError(kPathFileAccessError, reader_site::length);
}

namespace {

// Second looks at an open file go through this much at a time.
constexpr size_t kLookSize = 64 * 1024;

// The offset of the byte that is the index-th (from 0) of the file's bytes
// from `from` on, NULs not counted: where a byte of an item that had its
// NULs dropped came from.
std::optional<off_t> offsetSkippingNuls(int fd, off_t from, size_t index) {
  std::vector<unsigned char> look(kLookSize);
  for (off_t at = from;;) {
    const ssize_t n = preadAt(fd, look.data(), look.size(), at);
    if (n <= 0) return std::nullopt;
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
      if (look[i] == 0) continue;
      if (index == 0) return at + static_cast<off_t>(i);
      --index;
    }
    at += n;
  }
}

// The places of the bytes at `targets` (ascending), found by one pass
// from the file's start that stops once they are all final, however many
// there are; nothing for one that cannot be read, as for every one still
// open when a read fails.
std::vector<std::optional<LinePlace>> placesAt(int fd, const std::vector<off_t>& targets) {
  PlaceFinder finder;
  for (const off_t target : targets) finder.want(static_cast<std::uint64_t>(target));
  std::vector<unsigned char> look(kLookSize);
  while (!finder.complete()) {
    const ssize_t n = preadAt(fd, look.data(), look.size(), static_cast<off_t>(finder.fed()));
    if (n < 0) break;
    if (n == 0) {
      finder.end();
      break;
    }
    finder.feed(look.data(), static_cast<size_t>(n));
  }
  return finder.take();
}

}  // namespace

std::optional<LinePlace> ItemReader::placeOf(const char* at) const {
  const std::optional<std::uint64_t> offset = offsetOf(at);
  if (!offset) return std::nullopt;
  return placesOf({*offset}).front();
}

std::optional<std::uint64_t> ItemReader::offsetOf(const char* at) const {
  const State& s = *state_;
  if (s.fd < 0 || at == nullptr) return std::nullopt;
  const std::less<const char*> below;
  const auto* buffer = reinterpret_cast<const char*>(s.data);
  if (!below(at, buffer) && below(at, buffer + s.len)) {
    return static_cast<std::uint64_t>(s.bufferOffset + static_cast<off_t>(at - buffer));
  }
  if (s.decoder && !below(at, s.copy.data()) && below(at, s.copy.data() + s.copy.size())) {
    return s.offsetInBlocks(s.copyStart, static_cast<size_t>(at - s.copy.data()));
  }
  if (!below(at, s.copy.data()) && below(at, s.copy.data() + s.copy.size())) {
    const std::optional<off_t> offset =
        offsetSkippingNuls(s.fd, s.copyStart, static_cast<size_t>(at - s.copy.data()));
    if (offset) return static_cast<std::uint64_t>(*offset);
  }
  return std::nullopt;
}

// Meant for the entries that a lenient run left out, however many.
std::vector<std::optional<LinePlace>> ItemReader::placesOf(const std::vector<std::uint64_t>& offsets) const {
  State& s = *state_;
  if (s.fd < 0) return std::vector<std::optional<LinePlace>>(offsets.size());
  if (s.decoder) return s.watchedPlaces(offsets);
  std::vector<off_t> targets(offsets.begin(), offsets.end());
  return placesAt(s.fd, targets);
}

std::optional<LinePlace> ItemReader::placeOfRefusedItem() const {
  const State& s = *state_;
  if (s.fd < 0 || s.refusedItemStart < 0) return std::nullopt;
  return placesOf({static_cast<std::uint64_t>(s.refusedItemStart)}).front();
}

std::uint64_t ItemReader::settledOffset() {
  State& s = *state_;
  if (s.fd < 0) throw RunError(kBadFileNameOrNumber, reader_site::atEnd);
  s.settle();
  return static_cast<std::uint64_t>(s.bufferOffset) + s.pos;
}

void ItemReader::seekTo(std::uint64_t offset) {
  State& s = *state_;
  if (s.fd < 0) throw RunError(kBadFileNameOrNumber, reader_site::seek);
  if (s.decoder) throw RunError(kPathFileAccessError, reader_site::seek, ESPIPE);
  const auto to = static_cast<off_t>(offset);
  if (to < 0 || sysCalls().lseek(s.fd, to, SEEK_SET) != to) throw RunError(kPathFileAccessError, reader_site::seek, errno);
  s.pos = s.len = 0;
  s.bytesRead = s.bufferOffset = to;
  s.atEndOfFile = s.lineEndPending = s.tailPending = false;
}

std::uint64_t ItemReader::lengthAtOpen() const { return state_->lengthAtOpen; }

bool ItemReader::inPlace() const { return state_->fd >= 0 && state_->regularFile && !state_->decoder; }

void ItemReader::decodeWith(LogDecoder& decoder) {
  State& s = *state_;
  if (s.fd < 0) throw RunError(kBadFileNameOrNumber, reader_site::open);
  s.decoder = &decoder;
  s.data = nullptr;
  s.startStream();
  s.previousData = nullptr;
  s.previousLen = 0;
  s.previousOffset = 0;
  s.finder = PlaceFinder{};
  s.watched.clear();
  s.found.clear();
  s.placesDone = false;
}

void ItemReader::watch(std::uint64_t offset) { state_->watch(offset); }

int ItemReader::descriptor() const { return state_->fd; }

std::string_view ItemReader::lastNumberItem() const { return state_->lastNumber; }

FileIdentity ItemReader::identity() const { return state_->identity; }

void ItemReader::close() {
  State& s = *state_;
  if (s.fd < 0) return;
  sysCalls().close(s.fd);
  file_registry::remove(s.registryTicket);
  s.fd = -1;
  s.pos = s.len = 0;
  s.decoder = nullptr;
  s.data = nullptr;
  s.buffer.reset();
  s.copy = std::string();
}

}  // namespace calloscn
