#include "reports/report_targets.h"

#include <sys/stat.h>

#include <cerrno>

#include "reports/statistics_log.h"
#include "system/paths.h"
#include "system/report_path.h"
#include "system/run_error.h"
#include "system/sysio.h"

// Written over, the caller log's history or the board's configuration would
// be gone for good, and a run that then ended normally would hide it; a
// report or an extra output written over by another would be gone as
// silently, every night.

namespace calloscn {

namespace {

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Where a file of the run is on this file system: the file there, or, for
// one not there yet, its directory and its name in lower case. A new file
// is created under its name as given, but a later one in any letter case is
// then found as that file, as every configured path is found; so two new
// files whose names differ only in case are one.
struct Place {
  std::optional<FileIdentity> file;
  std::optional<FileIdentity> directory;
  std::string name;

  bool known() const { return file || directory; }
  bool same(const Place& other) const {
    if (file || other.file) return file && other.file && *file == *other.file;
    return directory && other.directory && *directory == *other.directory && name == other.name;
  }
};

FileIdentity identityOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }

// A file not there yet, at a host path: nothing known where its directory
// cannot be found either.
Place newFilePlace(const std::string& host) {
  struct stat dirSt {};
  if (sysCalls().stat(directoryOf(host).c_str(), &dirSt) != 0) return {};
  Place place{std::nullopt, identityOf(dirSt), nameOf(host)};
  for (char& c : place.name) c = asciiLower(c);
  return place;
}

// An output, found as the text writer will find it.
Place outputPlace(std::string_view path) {
  try {
    const ReportTarget target = followLinks(hostPath(path, Site::writerOpen));
    if (target.existing) return {identityOf(*target.existing), std::nullopt, {}};
    return newFilePlace(target.path);
  } catch (const RunError&) {
    return {};  // the writer meets the same error and raises it
  }
}

// An input not yet open, found as its reader will open it: the path
// mapped, and the file it leads to.
Place inputPlace(std::string_view path) {
  try {
    const std::string host = hostPath(path);
    struct stat st {};
    if (sysCalls().stat(host.c_str(), &st) == 0) return {identityOf(st), std::nullopt, {}};
    return newFilePlace(host);
  } catch (const RunError&) {
    return {};  // the reader meets the same error and raises it
  }
}

Place placeOf(const RunInput& input) {
  if (input.opened) return {*input.opened, std::nullopt, {}};
  return inputPlace(input.file.path);
}

// The name of a bulletin's file: the last component of its configured path.
std::string fileNameOf(std::string_view configured) {
  std::string_view name = withoutDrive(configured);
  const std::size_t separator = name.find_last_of("\\/");
  if (separator != std::string_view::npos) name.remove_prefix(separator + 1);
  std::string lower(name);
  for (char& c : lower) c = asciiLower(c);
  return lower;
}

bool isPicture(const RunFile& file) {
  return file.role == RunFile::Role::plainPicture || file.role == RunFile::Role::colourPicture;
}

// Whether the two bulletins among the reports have files of one name.
bool bulletinsShareAName(const std::vector<RunFile>& reports) {
  std::optional<std::string> plain, colour;
  for (const RunFile& report : reports) {
    if (report.role == RunFile::Role::plainBulletin) plain = fileNameOf(report.path);
    if (report.role == RunFile::Role::colourBulletin) colour = fileNameOf(report.path);
  }
  return plain && colour && *plain == *colour;
}

}  // namespace

std::vector<RunFile> reportFiles(const ReportSettings& settings) {
  return {{RunFile::Role::statisticsLog, std::string(kStatisticsLogName), {}},
          {RunFile::Role::plainBulletin, settings.plainBulletinPath, {}},
          {RunFile::Role::colourBulletin, settings.colourBulletinPath, {}}};
}

// As TextWriter::open finds the file before it makes its temporary file
// beside it.
std::optional<TargetClash> outputOverInput(const std::vector<RunFile>& outputs, const std::vector<RunInput>& inputs) {
  if (outputs.empty()) return std::nullopt;
  std::vector<Place> inputPlaces;
  for (const RunInput& input : inputs) inputPlaces.push_back(placeOf(input));
  for (const RunFile& output : outputs) {
    const Place place = outputPlace(output.path);
    if (!place.known()) continue;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      if (place.same(inputPlaces[i])) return TargetClash{output, inputs[i].file};
    }
  }
  return std::nullopt;
}

std::optional<TargetClash> extraOutputOverOutput(const std::vector<RunFile>& reports,
                                                 const std::vector<RunFile>& extras, bool reportsWritten) {
  if (extras.empty()) return std::nullopt;
  std::vector<std::pair<const RunFile*, Place>> written;
  if (reportsWritten) {
    for (const RunFile& report : reports) written.emplace_back(&report, outputPlace(report.path));
  }
  const std::size_t reportCount = written.size();
  for (const RunFile& extra : extras) {
    const Place place = outputPlace(extra.path);
    if (place.known()) {
      for (std::size_t i = 0; i < written.size(); ++i) {
        const RunFile& before = *written[i].first;
        if (!place.same(written[i].second)) continue;
        if (i >= reportCount && isPicture(before) && isPicture(extra) && bulletinsShareAName(reports)) continue;
        return TargetClash{extra, before};
      }
    }
    written.emplace_back(&extra, place);
  }
  return std::nullopt;
}

}  // namespace calloscn
