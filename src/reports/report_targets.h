#pragma once
// The files a run reads and writes, checked against each other before any
// is written: no report or extra output (--json, --png) may be written over
// a caller log, CALLOSCN.CFG or the board's lock file, and no extra output
// over a report or over another extra output.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reports/report_settings.h"
#include "system/file_identity.h"

namespace calloscn {

// A file of the run: what it is, and its path as configured or as the
// command line gives it.
struct RunFile {
  enum class Role {
    callerLog,  // of item 2
    namedLog,   // a caller log of --log; standard input is "-"
    configFile,
    lockFile,  // the board's lock file, while the run holds it
    statisticsLog,
    plainBulletin,
    colourBulletin,
    jsonTallies,
    htmlPage,      // the web page of --html
    plainPicture,  // a bulletin's picture of --png
    colourPicture,
  };
  Role role;
  std::string path;
  std::string pictureDir;  // a picture's: the directory of --png it is made in, as given
};

// An input of the run, and the file it is as it was opened; nothing while
// it is not open yet, when it is found at its path as its reader will find
// it.
struct RunInput {
  RunFile file;
  std::optional<FileIdentity> opened;
};

// A file of the run that another would be written over.
struct TargetClash {
  RunFile output;
  RunFile replaced;
};

// CALLOSCN.LOG and the two bulletins, in the order they are written.
std::vector<RunFile> reportFiles(const ReportSettings& settings);


// The first of `outputs` (in the order they are written) that would be
// written over one of `inputs`. A file is found as the text writer finds
// it (the path mapped, links followed): by its device and inode where it
// exists, else by its directory and its name in any letter case. An output
// whose path cannot be found is left to fail where it is written.
std::optional<TargetClash> outputOverInput(const std::vector<RunFile>& outputs, const std::vector<RunInput>& inputs);

// The first of `extras` that would be written over one of `reports` or over
// an extra output written before it, found as outputOverInput finds them.
// The two pictures of bulletins whose files have one name (in any letter
// case) may share their file: the colour one replaces the plain one, as
// the colour bulletin does when the bulletins are one file.
// A run that writes no report (-n) holds the extras to each other alone.
std::optional<TargetClash> extraOutputOverOutput(const std::vector<RunFile>& reports,
                                                 const std::vector<RunFile>& extras, bool reportsWritten = true);

}  // namespace calloscn
