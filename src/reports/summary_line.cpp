/*
 * Sums the byte lengths of the summary line's pieces, which are its columns as long as each byte
 * prints as one character.
 */
#include "reports/summary_line.h"

#include "reports/bulletin_texts.h"
#include "text/number_forms.h"

namespace calloscn {

std::size_t summaryLineColumns(std::string_view bbsName, std::int64_t totalCalls) {
  namespace bt = bulletin_texts;
  return bt::kIndent.size() + bbsName.size() + bt::kTimeUsage.size() +
         printForm(static_cast<long long>(totalCalls)).size() + bt::kCallsReflected.size();
}

}  // namespace calloscn
