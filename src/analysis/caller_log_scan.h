#pragma once
// The caller-log scan: every occurrence of the marker "called at" in the
// host's caller log is one caller entry, whose fields stand at fixed
// positions after the marker within the same item.

#include "analysis/entry_filter.h"
#include "analysis/scan_fault.h"
#include "analysis/scan_listener.h"
#include "analysis/scan_observations.h"
#include "analysis/scan_settings.h"
#include "analysis/tallies.h"
#include "system/file_identity.h"

namespace calloscn {

// What a run asks of the scan besides the counts; each may be null.
struct ScanRequests {
  ScanObservations* observations = nullptr;  // filled with what the log holds, once it is read whole
  ScanFault* fault = nullptr;                // where a scan that ends on an entry or an item ended
  const EntryFilter* filter = nullptr;       // the entries to leave out ...
  LeftOutEntries* leftOut = nullptr;         // ... and what it left out, the bad ones with their lines
  int* threads = nullptr;                    // the threads the log was read with; 1: one reader
};

// Reads the caller log to its end and counts every entry into tallies,
// telling listener of the log and the progress. Returns the log's identity
// as it was opened, so that no report replaces it. Throws EntryStop for an
// entry that stops the run, and the reader's and the fields' run errors. A
// large log is scanned in parts by threads as settings.plan allows, with
// the same outcome.
FileIdentity scanCallerLog(const ScanSettings& settings, Tallies& tallies, ScanListener& listener,
                           const ScanRequests& requests = {});

}  // namespace calloscn
