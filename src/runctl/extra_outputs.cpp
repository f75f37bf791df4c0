#include "runctl/extra_outputs.h"

#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <utility>

#include "reports/bulletin_picture.h"
#include "reports/html_page.h"
#include "reports/tallies_json.h"
#include "runctl/config.h"
#include "system/run_error.h"
#include "system/run_lock.h"
#include "system/sysio.h"
#include "system/text_writer.h"

// Each output is written by the report writer, as a report is: a path is
// found as a configured one is (both "\" and "/" separate, a drive prefix
// is dropped, letters match in any case), from the board's directory, and
// a failure is a run error like a report's.

namespace calloscn {
namespace {

// The JSON tallies on standard output, for a pipe into another tool. A
// reader that has gone (a broken pipe) is let go, as the screen's is; any
// other failure to write ends the run as a failure to write the file would.
void writeToStandardOutput(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = sysCalls().write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EPIPE) return;
    if (n <= 0) throwFileError(n < 0 ? errno : ENOSPC, FileUse::writing, Site::writerWrite);
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

std::vector<RunFile> extraOutputFiles(const ExtraOutputs& outputs, const ReportSettings& settings) {
  std::vector<RunFile> files;
  if (outputs.pictureDir) {
    const std::pair<RunFile::Role, const std::string*> bulletins[] = {
        {RunFile::Role::plainPicture, &settings.plainBulletinPath},
        {RunFile::Role::colourPicture, &settings.colourBulletinPath}};
    for (const auto& [role, bulletin] : bulletins) {
      try {
        files.push_back({role, bulletinPicturePath(*outputs.pictureDir, *bulletin), *outputs.pictureDir});
      } catch (const RunError&) {
      }
    }
  }
  if (outputs.jsonPath) files.push_back({RunFile::Role::jsonTallies, *outputs.jsonPath, {}});
  if (outputs.htmlPath) files.push_back({RunFile::Role::htmlPage, *outputs.htmlPath, {}});
  return files;
}

std::vector<RunInput> runInputs(const RunProgress& progress, const Settings& settings) {
  std::vector<RunInput> inputs;
  const bool opened = !progress.callerLogs.empty();
  for (std::size_t k = 0; k < progress.logSources.size(); ++k) {
    const LogSource& log = progress.logSources[k];
    if (!opened && log.standardInput) continue;
    RunFile file = !progress.logsNamed ? RunFile{RunFile::Role::callerLog, log.path, {}}
                                       : RunFile{RunFile::Role::namedLog, log.standardInput ? "-" : log.path, {}};
    inputs.push_back({std::move(file), opened ? std::optional(progress.callerLogs[k]) : std::nullopt});
  }
  inputs.push_back({{RunFile::Role::configFile, std::string(kConfigFileName), {}}, settings.configFile});
  if (progress.lockFile) {
    inputs.push_back({{RunFile::Role::lockFile, std::string(kLockFileName), {}}, progress.lockFile});
  }
  return inputs;
}

void refuseOutputsOverInputs(const std::vector<RunFile>& outputs, const std::vector<RunInput>& inputs,
                             RunProgress& progress) {
  if (std::optional<TargetClash> clash = outputOverInput(outputs, inputs)) {
    progress.clash = std::move(clash);
    throw RunError(kFileAlreadyOpen, Site::writerOpen);
  }
}

// In order: the files of the outputs, each found as the text writer will
// find it (RunError 76 for a directory missing or no directory, or as
// TextWriter::checkPath raises; progress names the output), then RunError
// 55 at Site::writerOpen when one would be written over a caller log,
// CALLOSCN.CFG or the board's lock file, then OutputsRefused when one would be written over a
// report or another output (progress.clash says which), then, with --png,
// the picture library loaded: RunError 75 at picture_site::load when it
// cannot be (progress.pictureLibraryFault says why).
// Each output is named as the step that writes it names it: the pictures
// by the directory of --png, the JSON tallies by their file. The caller log
// is not open yet; it is found at its path, as its reader will find it.
void checkExtraOutputs(const ExtraOutputs& outputs, const Settings& settings, const ReportSettings& reports,
                       RunProgress& progress, bool reportsWritten) {
  const std::vector<RunFile> extras = extraOutputFiles(outputs, reports);
  for (const RunFile& file : extras) {
    const bool picture = file.role == RunFile::Role::plainPicture || file.role == RunFile::Role::colourPicture;
    progress.extraOption = picture ? "--png" : file.role == RunFile::Role::htmlPage ? "--html" : "--json";
    progress.extraFile = file.path;
    progress.enter(RunStep::checkingOutputs, picture ? file.pictureDir : file.path);
    TextWriter::checkPath(file.path);
  }
  refuseOutputsOverInputs(extras, runInputs(progress, settings), progress);
  if (std::optional<TargetClash> clash = extraOutputOverOutput(reportFiles(reports), extras, reportsWritten)) {
    progress.clash = std::move(clash);
    throw OutputsRefused{};
  }
  if (outputs.pictureDir) {
    progress.extraOption = "--png";
    progress.enter(RunStep::checkingOutputs, *outputs.pictureDir);
    if (std::optional<std::string> fault = loadPictureLibrary()) {
      progress.pictureLibraryFault = std::move(*fault);
      throw RunError(kPathFileAccessError, picture_site::load);
    }
  }
}

void writeExtraOutputs(const ExtraOutputs& outputs, const ReportSettings& settings, const BulletinFigures& figures,
                       const Tallies& tallies, const std::function<RunFacts()>& jsonFacts,
                       const std::function<PageFacts()>& pageFacts, RunProgress& progress) {
  if (outputs.pictureDir) {
    progress.enter(RunStep::pictures, *outputs.pictureDir);
    writeBulletinPictures(*outputs.pictureDir, settings, figures, tallies);
  }
  if (outputs.jsonPath) {
    progress.enter(RunStep::jsonTallies, *outputs.jsonPath);
    writeTalliesJson(*outputs.jsonPath, settings, tallies, jsonFacts());
  }
  if (outputs.jsonToStandardOutput) {
    progress.enter(RunStep::jsonTallies, "-");
    writeToStandardOutput(talliesJson(settings, tallies, jsonFacts()));
  }
  if (outputs.htmlPath) {
    progress.enter(RunStep::htmlPage, *outputs.htmlPath);
    writeHtmlPage(*outputs.htmlPath, settings, tallies, pageFacts());
  }
  if (outputs.htmlToStandardOutput) {
    progress.enter(RunStep::htmlPage, "-");
    writeToStandardOutput(htmlPage(settings, tallies, pageFacts()));
  }
}

}  // namespace calloscn
