// The sites of every layer's run errors, as the failure report shows them
// after "at address": each layer keeps its own beside its code, and no two
// share a number.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console/console.h"
#include "reports/bulletin_picture.h"
#include "system/run_error.h"
#include "text/item_reader.h"
#include "text/number_forms.h"

namespace calloscn {
namespace {

TEST(RunErrorSites, EachOperationKeepsItsOwnAddress) {
  const struct {
    Site site;
    const char* address;
  } cases[] = {
      {Site::unknown, "0000:0000"},
      {number_site::roundToInteger, "0001:0040"},
      {number_site::readNumber, "0001:0048"},
      {number_site::toSingle, "0001:0050"},
      {reader_site::open, "0002:0010"},
      {reader_site::atEnd, "0002:0018"},
      {reader_site::readText, "0002:0020"},
      {reader_site::readInteger, "0002:0028"},
      {reader_site::readSingle, "0002:0030"},
      {reader_site::readDouble, "0002:0038"},
      {reader_site::byte, "0002:0040"},
      {reader_site::length, "0002:0048"},
      {reader_site::seek, "0002:0050"},
      {Site::writerOpen, "0003:0010"},
      {Site::writerWrite, "0003:0018"},
      {Site::writerClose, "0003:0028"},
      {console_site::moveCursor, "0004:0010"},
      {picture_site::render, "0005:0010"},
      {picture_site::load, "0005:0018"},
  };
  std::set<Site> distinct;
  for (const auto& c : cases) {
    EXPECT_EQ(siteText(c.site), c.address);
    EXPECT_TRUE(distinct.insert(c.site).second) << c.address << " twice";
  }
}

}  // namespace
}  // namespace calloscn
