#include "analysis/progress_display.h"

#include <algorithm>
#include <cstring>

#include "text/number_forms.h"

namespace calloscn {

namespace {

// The row as printing the form over it leaves it: characters beyond a
// shorter form stay.
[[gnu::always_inline]] inline void overlay(ProgressDisplay::Row& row, const ProgressDisplay::Form& form) {
  row.words[0] = (row.words[0] & ~form.mask[0]) | form.words[0];
  if (form.length > 8) {
    row.words[1] = (row.words[1] & ~form.mask[1]) | form.words[1];
    if (form.length > 16) row.words[2] = (row.words[2] & ~form.mask[2]) | form.words[2];
  }
  row.length = std::max(row.length, form.length);
}

// The print form of a node or hour; the pieces are two characters wide, so
// almost every value lies in -9 ... 99 and comes from a table.
const std::array<ProgressDisplay::Form, 109> kSmallForms = [] {
  std::array<ProgressDisplay::Form, 109> forms;
  for (int v = -9; v <= 99; ++v) forms[static_cast<std::size_t>(v + 9)] = ProgressDisplay::formOf(printForm(v));
  return forms;
}();

const ProgressDisplay::Form& smallForm(int value) {
  if (value >= -9 && value <= 99) return kSmallForms[static_cast<std::size_t>(value + 9)];
  // One for each thread, as the threads of a scan in parts each keep a
  // display of their own.
  static thread_local ProgressDisplay::Form other;
  other = ProgressDisplay::formOf(printForm(value));
  return other;
}

}  // namespace

ProgressDisplay::Form ProgressDisplay::formOf(const std::string& text) {
  Form form;
  std::array<unsigned char, 24> bytes{};
  std::array<unsigned char, 24> ones{};
  form.length = static_cast<int>(std::min(text.size(), bytes.size()));
  std::memcpy(bytes.data(), text.data(), static_cast<std::size_t>(form.length));
  std::memset(ones.data(), 0xFF, static_cast<std::size_t>(form.length));
  std::memcpy(form.words.data(), bytes.data(), bytes.size());
  std::memcpy(form.mask.data(), ones.data(), ones.size());
  return form;
}

void ProgressDisplay::entryAccepted(int nodeValue, int hourValue, const Form& baudForm) {
  sawAccepted = true;
  lastWasAccepted = true;
  overlay(node, smallForm(nodeValue));
  overlay(hour, smallForm(hourValue));
  overlay(baud, baudForm);
}

namespace {

// The row as printing the values of later over it leaves it: later's
// characters where it wrote, this row's own beyond them.
void appendRow(ProgressDisplay::Row& row, const ProgressDisplay::Row& later) {
  unsigned char bytes[24];
  unsigned char laterBytes[24];
  std::memcpy(bytes, row.words.data(), sizeof bytes);
  std::memcpy(laterBytes, later.words.data(), sizeof laterBytes);
  std::memcpy(bytes, laterBytes, static_cast<std::size_t>(later.length));
  std::memcpy(row.words.data(), bytes, sizeof bytes);
  row.length = std::max(row.length, later.length);
}

}  // namespace

void ProgressDisplay::append(const ProgressDisplay& later) {
  if (!later.sawEntry) return;
  sawEntry = true;
  lastWasAccepted = later.lastWasAccepted;
  if (!later.sawAccepted) return;
  sawAccepted = true;
  appendRow(node, later.node);
  appendRow(hour, later.hour);
  appendRow(baud, later.baud);
}

}  // namespace calloscn
