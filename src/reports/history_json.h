#pragma once
// The board's history as the members of the JSON tallies that tell it
// (calls_by_month ... calls_by_node_below_1), written as text in the
// layout of the rest of the file.

#include <string>

#include "analysis/scan_history.h"

namespace calloscn {

// Appends the members to text, each as ",\n  " and then the member, laid
// out as nlohmann::json's dump with an indent of two prints a member of
// the top-level object.
void appendHistoryMembers(std::string& text, const ScanHistory& history);

}  // namespace calloscn
