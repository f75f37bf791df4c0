#pragma once
// The files the three reports will replace, checked before the first one is
// written: no report may be written over the caller log or CALLOSCN.CFG.

#include <initializer_list>
#include <string>
#include <vector>

#include "reports/report_settings.h"
#include "system/file_identity.h"

namespace calloscn {

// RunError 55 at Site::writerOpen when CALLOSCN.LOG, either bulletin or one
// of moreTargets (the JSON tallies, the pictures), found as the text writer
// finds it, is one of the inputs; raises nothing else. The two bulletins
// may name one file.
void refuseReportsOverInputs(const ReportSettings& settings, std::initializer_list<FileIdentity> inputs,
                             const std::vector<std::string>& moreTargets = {});

}  // namespace calloscn
