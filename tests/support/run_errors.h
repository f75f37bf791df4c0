#pragma once
// Checks of the run error an operation stops with: its number, which the
// failure report and the stop screens show, and the site of the operation.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <source_location>

#include "system/run_error.h"

namespace calloscn::testing {

// The number of the RunError the call stops with, 0 when it returns. When a
// site is given, a stop must come from that operation.
inline int errorOf(const std::function<void()>& call, std::optional<Site> site = std::nullopt,
                   std::source_location where = std::source_location::current()) {
  try {
    call();
  } catch (const RunError& e) {
    if (site) {
      ::testing::ScopedTrace trace(where.file_name(), static_cast<int>(where.line()), "errorOf");
      EXPECT_EQ(e.site, *site);
    }
    return e.number;
  }
  return 0;
}

// Checks that the call stops with run error `number` at `site`.
inline void expectRunError(const std::function<void()>& call, int number, Site site,
                           std::source_location where = std::source_location::current()) {
  ::testing::ScopedTrace trace(where.file_name(), static_cast<int>(where.line()), "expectRunError");
  try {
    call();
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number, number);
    EXPECT_EQ(e.site, site);
  }
}

}  // namespace calloscn::testing
