#pragma once
// Every report is built whole in memory and then handed to the text writer,
// which replaces the file on disk only once all of it is there.

#include <string_view>

#include "system/text_writer.h"

namespace calloscn {

inline void writeReportFile(std::string_view path, std::string_view text) {
  TextWriter writer;
  writer.open(path);
  writer.write(text);
  writer.close();
}

}  // namespace calloscn
