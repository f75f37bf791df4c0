#include "analysis/caller_log_scan.h"

#include <memory>
#include <optional>
#include <vector>

#include "analysis/entry_fault.h"
#include "analysis/entry_scan.h"
#include "analysis/entry_stop.h"
#include "analysis/log_parts.h"
#include "analysis/log_reading.h"
#include "analysis/scan_context.h"
#include "system/log_decoder.h"
#include "system/run_error.h"
#include "text/item_reader.h"

namespace calloscn {

namespace {

// Gives the bad entries kept from `first` on their lines and texts, all in
// one more pass over the log (or, for a log read from a decoder, as it
// went past); line 0 and no text for one whose place cannot be found.
void placeBadEntries(const ItemReader& log, const std::vector<std::uint64_t>& offsets, std::size_t first,
                     LeftOutEntries& leftOut) {
  std::vector<std::uint64_t> known;
  for (const std::uint64_t offset : offsets) {
    if (offset != kUnknownOffset) known.push_back(offset);
  }
  const std::vector<std::optional<LinePlace>> places = log.placesOf(known);
  std::size_t next = 0;
  for (std::size_t k = 0; k < offsets.size() && first + k < leftOut.bad.size(); ++k) {
    if (offsets[k] == kUnknownOffset) continue;
    if (const std::optional<LinePlace>& place = places[next++]) leftOut.bad[first + k].place = *place;
  }
}

// Fills fault for a scan that ended on the entry atFault keeps, or on an
// item the reader refused. It never throws: the run ends on its own
// failure whatever this finds; reading the log again for the place is
// done only here.
void noteFault(const ItemReader& log, const EntryAtFault& atFault, const RunError* error,
               const ScanSettings& settings, ScanFault& fault) noexcept {
  try {
    if (atFault.inEntry) {
      if (!atFault.offset) return;
      const std::optional<LinePlace> place = log.placesOf({*atFault.offset}).front();
      if (!place) return;
      fault = entryFault(atFault.item, atFault.position, settings);
      fault.place = *place;
    } else if (error != nullptr && error->number == kIllegalFunctionCall) {
      const std::optional<LinePlace> place = log.placeOfRefusedItem();
      if (!place) return;
      fault.kind = ScanFault::Kind::refusedItem;
      fault.place = *place;
    }
  } catch (...) {
    fault = ScanFault{};
  }
}

// One run's reading of its logs, log by log.
class LogsScan {
 public:
  LogsScan(const ScanSettings& settings, Tallies& tallies, ScanListener& listener, const ScanRequests& requests,
           const std::vector<LogSource>& sources, std::size_t& inHand)
      : settings_(settings),
        tallies_(tallies),
        listener_(listener),
        requests_(requests),
        sources_(sources),
        inHand_(inHand),
        context_(settings, requests.observations, requests.filter, requests.leftOut, requests.history),
        into_{context_, tallies, badOffsets_, atFault_},
        logs_(requests.logs ? *requests.logs : ownLogs_) {
    logs_.clear();
    if (requests.threads) *requests.threads = 1;
  }

  // Every log is opened, and found to be one that can be read, before the
  // first is read: a missing one ends the run before anything is counted.
  // Returns the files' identities.
  std::vector<FileIdentity> open() {
    listener_.readingLog(namedRead(0).name());
    std::vector<FileIdentity> identities;
    for (inHand_ = 0; inHand_ < sources_.size(); ++inHand_) {
      auto& log = readers_.emplace_back(std::make_unique<ItemReader>());
      if (sources_[inHand_].standardInput) {
        log->openStandardInput();
      } else {
        log->open(sources_[inHand_].path);
      }
      identities.push_back(log->identity());
    }
    return identities;
  }

  // Reads every log in order. A run of plain logs read in place is
  // scanned as one, its parts shared among the threads; any other log is
  // read from its decoder.
  void readAll() {
    try {
      // What each log is, by its first bytes, is found before any is read.
      std::vector<bool> plain;
      for (inHand_ = 0; inHand_ < readers_.size(); ++inHand_) plain.push_back(plainInPlace(inHand_));
      for (std::size_t k = 0; k < readers_.size();) {
        inHand_ = k;
        std::size_t after = k;
        while (after < readers_.size() && plain[after]) ++after;
        if (after > k) {
          readPlain(k, after);
          k = after;
        } else {
          readDecoded(k);
          ++k;
        }
      }
    } catch (const LogDecodeError& error) {
      if (requests_.decodeFault) *requests_.decodeFault = {error.member, error.reason};
      failed(&error);
      throw;
    } catch (const RunError& error) {
      // A failure report is printed where the progress display left the cursor.
      failed(&error);
      throw;
    } catch (...) {
      failed(nullptr);
      throw;
    }
    decoder_.reset();
    context_.handOverCounts();
    context_.handOverHistory();
    listener_.ended(context_.progress, tallies_);
  }

 private:
  bool plainInPlace(std::size_t k) {
    if (!readers_[k]->inPlace()) return false;
    return LogDecoder(readers_[k]->descriptor(), true).kind() == LogKind::plain;
  }

  LogRead namedRead(std::size_t k) const {
    const LogSource& named = sources_[k];
    return {k, named.standardInput ? std::string() : named.path, {}, named.standardInput};
  }

  // The plain logs first ... after - 1, as one reader each would read
  // them, in parts when they are large enough together.
  void readPlain(std::size_t first, std::size_t after) {
    std::vector<ItemReader*> logs;
    std::uint64_t length = 0;
    for (std::size_t k = first; k < after; ++k) {
      logs.push_back(readers_[k].get());
      length += readers_[k]->lengthAtOpen();
    }
    const auto before = [&](std::size_t i) {
      inHand_ = first + i;
      begin(namedRead(first + i), *logs[i]);
    };
    // Each log is closed once it is read, so that its buffer serves the
    // next; the files stay known by their identities.
    const auto done = [&](std::size_t i) {
      end(*logs[i]);
      logs[i]->close();
    };
    const int threads = partThreads(settings_.plan, length);
    if (requests_.threads && threads > *requests_.threads) *requests_.threads = threads;
    if (threads > 1) {
      scanLogsInParts(logs, into_, &listener_, threads, before, done);
      return;
    }
    for (std::size_t i = 0; i < logs.size(); ++i) {
      before(i);
      readLog(*logs[i], into_, &listener_);
      done(i);
    }
  }

  // The logs that log k's decoder gives: the one of a compressed file or
  // a pipe, or the members of an archive. The decoder stays until the
  // next log, so that the places of a log that ended the scan can still be
  // found in what follows.
  void readDecoded(std::size_t k) {
    ItemReader& log = *readers_[k];
    decoder_.reset();
    decoder_.emplace(log.descriptor(), log.inPlace());
    LogRead read = namedRead(k);
    read.decoded = true;
    const bool archive = decoder_->kind() == LogKind::archive;
    while (decoder_->nextLog()) {
      read.member = archive ? decoder_->memberName() : std::string();
      read.memberIsArchive = decoder_->memberIsArchive();
      log.decodeWith(*decoder_);
      begin(read, log);
      if (!read.memberIsArchive) {
        into_.watched = &log;
        readLog(log, into_, &listener_);
        into_.watched = nullptr;
      }
      end(log);
    }
  }

  // A log's reading begins: it is told, and named on the screen unless the
  // name shown already is its own (the first log's, before it was opened).
  void begin(const LogRead& read, ItemReader& log) {
    const bool namedAlready = logs_.empty() && read.source == 0 && read.member.empty();
    logs_.push_back(read);
    current_ = &log;
    if (!namedAlready) listener_.readingLog(read.name());
    entriesBefore_ = tallies_.callersSeen;
    badBefore_ = context_.leftOut ? context_.leftOut->bad.size() : 0;
    badOffsets_.clear();
  }

  // Counts of a log cut under the scan would be those of a part of it,
  // and would replace the board's reports as if they were whole.
  void end(ItemReader& log) {
    log.checkNotShortened();
    LogRead& read = logs_.back();
    read.entriesRead = tallies_.callersSeen - entriesBefore_;
    if (context_.leftOut) {
      placeBadEntries(log, badOffsets_, badBefore_, *context_.leftOut);
      for (std::size_t k = badBefore_; k < context_.leftOut->bad.size(); ++k) {
        context_.leftOut->bad[k].log = logs_.size() - 1;
      }
    }
  }

  // The scan ended on a stop or an error in the log being read.
  void failed(const RunError* error) noexcept {
    if (requests_.fault && current_) {
      noteFault(*current_, atFault_, error, settings_, *requests_.fault);
      requests_.fault->log = logs_.empty() ? 0 : logs_.size() - 1;
    }
    listener_.ended(context_.progress, tallies_);
  }

  const ScanSettings& settings_;
  Tallies& tallies_;
  ScanListener& listener_;
  const ScanRequests& requests_;
  const std::vector<LogSource>& sources_;
  std::size_t& inHand_;
  ScanContext context_;
  EntryAtFault atFault_;
  std::vector<std::uint64_t> badOffsets_;
  ScanInto into_;
  std::vector<LogRead> ownLogs_;
  std::vector<LogRead>& logs_;
  std::optional<LogDecoder> decoder_;
  std::vector<std::unique_ptr<ItemReader>> readers_;
  ItemReader* current_ = nullptr;  // the reader of the log being read
  std::int64_t entriesBefore_ = 0;
  std::size_t badBefore_ = 0;
};

}  // namespace

std::vector<LogSource> logSources(const ScanSettings& settings) {
  if (!settings.logs.empty()) return settings.logs;
  return {LogSource{settings.callerLogPath, false}};
}

// A large plain log is scanned in parts by threads as settings.plan
// allows, with the same outcome as one reader's; a compressed one is read
// as its decoder gives it, each member of an archive as a log of its own.
std::vector<FileIdentity> scanCallerLog(const ScanSettings& settings, Tallies& tallies, ScanListener& listener,
                                        const ScanRequests& requests) {
  const std::vector<LogSource> sources = logSources(settings);
  std::size_t ownInHand = 0;
  LogsScan scan(settings, tallies, listener, requests, sources,
                requests.sourceInHand ? *requests.sourceInHand : ownInHand);
  const std::vector<FileIdentity> identities = scan.open();
  scan.readAll();
  return identities;
}

}  // namespace calloscn
