#pragma once
// The caller-log scan: every occurrence of the marker "called at" in the
// host's caller log is one caller entry, whose fields stand at fixed
// positions after the marker within the same item.

#include <cstddef>
#include <string>
#include <vector>

#include "analysis/entry_filter.h"
#include "analysis/log_source.h"
#include "analysis/scan_fault.h"
#include "analysis/scan_history.h"
#include "analysis/scan_listener.h"
#include "analysis/scan_observations.h"
#include "analysis/scan_settings.h"
#include "analysis/tallies.h"
#include "system/file_identity.h"

namespace calloscn {

// A log that its decoder could not read: the member it stood in and why.
struct LogDecodeFault {
  std::string member;
  std::string reason;
};

// What a run asks of the scan besides the counts; each may be null.
struct ScanRequests {
  ScanObservations* observations = nullptr;  // filled with what the log holds, once it is read whole
  ScanFault* fault = nullptr;                // where a scan that ends on an entry or an item ended
  const EntryFilter* filter = nullptr;       // the entries to leave out ...
  LeftOutEntries* leftOut = nullptr;         // ... and what it left out, the bad ones with their lines
  int* threads = nullptr;                    // the most threads a log was read with; 1: one reader
  std::vector<LogRead>* logs = nullptr;      // each log read, as its reading begins
  std::size_t* sourceInHand = nullptr;       // the log being opened or read, of settings' logs
  LogDecodeFault* decodeFault = nullptr;     // what a log that could not be decoded ended on
  ScanHistory* history = nullptr;            // the board's history, counted with observations only
};

// The logs to read: settings.logs, or the one of item 2.
std::vector<LogSource> logSources(const ScanSettings& settings);

// Opens every caller log, then reads each to its end in order and counts
// every entry into tallies, telling listener of the log and the progress.
// Returns the identities of the files opened, so that no report replaces
// them. Throws EntryStop for an entry that stops the run, and the reader's,
// the decoder's and the fields' run errors.
std::vector<FileIdentity> scanCallerLog(const ScanSettings& settings, Tallies& tallies, ScanListener& listener,
                                        const ScanRequests& requests = {});

}  // namespace calloscn
