#pragma once
// The files the three reports will replace, checked before the first one is
// written: no report may be written over the caller log or CALLOSCN.CFG.
// Written over, the caller log's history or the board's configuration would
// be gone for good, and a run that then ended normally would hide it.

#include <initializer_list>
#include <string>
#include <vector>

#include "reports/report_settings.h"
#include "system/file_identity.h"

namespace calloscn {

// RunError 55 ("File already open", at the writer's opening) when
// CALLOSCN.LOG, either bulletin or one of the further files the run writes
// (moreTargets: the JSON tallies, the pictures), found as the text writer
// finds it (the path mapped, links followed), is one of the inputs. Raises
// nothing else: a report path with another fault is left to fail where it
// is written, after the reports before it. The two bulletins may name one
// file.
void refuseReportsOverInputs(const ReportSettings& settings, std::initializer_list<FileIdentity> inputs,
                             const std::vector<std::string>& moreTargets = {});

}  // namespace calloscn
