#include "text/number_forms.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "system/run_error.h"

namespace calloscn {
namespace {

// The outcome of an operation that may raise a run error: a value, or the
// error number and site.
struct Outcome {
  std::optional<double> value;
  int error = 0;
  Site site = Site::unknown;
};

template <class F>
Outcome outcomeOf(F f) {
  try {
    return {f(), 0, Site::unknown};
  } catch (const RunError& e) {
    return {std::nullopt, e.number, e.site};
  }
}

// Same value, bit for bit (so 0 and -0 differ).
bool sameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// --- Print and text forms -------------------------------------------------

struct WholeCase {
  long long value;
  const char* printed;
};

TEST(WholeNumberForms, RenderedExamplesAndWideCounters) {
  const std::vector<WholeCase> cases = {
      {0, " 0 "},
      {7, " 7 "},
      {-7, "-7 "},
      {32767, " 32767 "},
      {-32768, "-32768 "},
      {2400, " 2400 "},
      {14400, " 14400 "},
      // Counters are 64-bit; they keep the same form beyond 16 bits.
      {100000, " 100000 "},
      {-1234567890123LL, "-1234567890123 "},
      {LLONG_MAX, " 9223372036854775807 "},
      {LLONG_MIN, "-9223372036854775808 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    std::string printed = c.printed;
    EXPECT_EQ(printForm(c.value), printed);
    EXPECT_EQ(textForm(c.value), printed.substr(0, printed.size() - 1));
    if (c.value >= INT_MIN && c.value <= INT_MAX) {
      EXPECT_EQ(printForm(static_cast<int>(c.value)), printed);
      EXPECT_EQ(textForm(static_cast<int>(c.value)), printed.substr(0, printed.size() - 1));
    }
  }
}

struct SingleCase {
  float value;
  const char* printed;
};

TEST(SingleForms, RenderedExamples) {
  const std::vector<SingleCase> cases = {
      {0.0f, " 0 "},
      {7.0f, " 7 "},
      {-7.0f, "-7 "},
      {32767.0f, " 32767 "},
      {-32768.0f, "-32768 "},
      {2400.0f, " 2400 "},
      {14400.0f, " 14400 "},
      {115200.0f, " 115200 "},
      {1.5f, " 1.5 "},
      {-1.5f, "-1.5 "},
      {0.5f, " .5 "},
      {0.001f, " .001 "},
      {0.1f, " .1 "},
      {2.0f / 3.0f, " .6666667 "},
      {1234567.0f, " 1234567 "},
      {12345678.0f, " 1.234568E+07 "},
      {10000000.0f, " 1E+07 "},
      {1234568.5f, " 1234569 "},
      {0.0000001f, " .0000001 "},
      {0.00000012f, " 1.2E-07 "},
      {0.01234567f, " 1.234567E-02 "},
      {0.1234567f, " .1234567 "},
      {3.4E38f, " 3.4E+38 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printed);
    std::string printed = c.printed;
    EXPECT_EQ(printForm(c.value), printed);
    EXPECT_EQ(textForm(c.value), printed.substr(0, printed.size() - 1));
  }
}

TEST(SingleForms, RoundingCarriesAndLayoutLimits) {
  const std::vector<SingleCase> cases = {
      // Exact halves go up, where printf would go to the even digit.
      {1234570.5f, " 1234571 "},
      {-1234570.5f, "-1234571 "},
      // A carry out of the first digit raises the exponent, and can move the
      // value into the other layout.
      {9.999999747378752e-05f, " .0001 "},
      {99999997952.0f, " 1E+11 "},
      {0.09999999403953552f, " 9.999999E-02 "},
      {99999992.0f, " 9.999999E+07 "},
      {16777216.0f, " 1.677722E+07 "},
      {9999999.0f, " 9999999 "},
      {100.25f, " 100.25 "},
      {123.4567f, " 123.4567 "},
      {65.536f, " 65.536 "},
      {0.000123f, " .000123 "},
      {2400.5f, " 2400.5 "},
      {-0.5f, "-.5 "},
      {1e-8f, " 1E-08 "},
      {2.5e-7f, " 2.5E-07 "},
      // The extremes of the single range, subnormals included.
      {FLT_MAX, " 3.402823E+38 "},
      {-FLT_MIN, "-1.175494E-38 "},
      {1e-38f, " 9.999999E-39 "},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
      // Negative zero is written as zero.
      {-0.0f, " 0 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printed);
    EXPECT_EQ(printForm(c.value), c.printed);
  }
}

TEST(SingleForms, WholeSinglesPrintAsIntegersDo) {
  // The reports print speeds and counts held as singles; they must look
  // exactly like the 16-bit counters of the same value.
  for (long long v : {0LL, 1LL, -1LL, 300LL, 9600LL, -32768LL, 32767LL, 57600LL, 9999999LL}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(printForm(static_cast<float>(v)), printForm(v));
    EXPECT_EQ(textForm(static_cast<float>(v)), textForm(v));
  }
}

// --- roundToInteger, toSingle ---------------------------------------------

TEST(RoundToInteger, NearestWithTiesToEven) {
  const std::vector<std::pair<double, int>> cases = {
      {2.5, 2},         {3.5, 4},          {-2.5, -2},       {-0.5, 0},    {0.5, 0},
      {1.5, 2},         {2.4999, 2},       {2.5001, 3},      {-2.6, -3},   {0.0, 0},
      {-0.0, 0},        {32767.4, 32767},  {-32768.5, -32768}, {-32768.0, -32768},
      {32766.5, 32766}, {-32767.5, -32768}, {7.0, 7},
  };
  for (const auto& [x, expected] : cases) {
    SCOPED_TRACE(x);
    EXPECT_EQ(roundToInteger(x), expected);
  }
}

TEST(RoundToInteger, OutsideTheRangeIsOverflow) {
  for (double x : {32767.5, 32768.0, -32768.6, -32769.0, 1e300, -1e300,
                   std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(x);
    Outcome o = outcomeOf([&] { return static_cast<double>(roundToInteger(x)); });
    EXPECT_EQ(o.error, 6);
    EXPECT_EQ(o.site, number_site::roundToInteger);
  }
}

TEST(ToSingle, NearestSingleOrOverflow) {
  EXPECT_EQ(toSingle(1.5), 1.5f);
  EXPECT_EQ(toSingle(0.1), 0.1f);
  EXPECT_EQ(toSingle(2400.0), 2400.0f);
  EXPECT_EQ(toSingle(1e-50), 0.0f);
  // Just below the midpoint between the largest single and 2^128.
  double belowMidpoint = std::nextafter(std::ldexp(1.0, 128) - std::ldexp(1.0, 103), 0.0);
  EXPECT_EQ(toSingle(belowMidpoint), FLT_MAX);
  EXPECT_EQ(toSingle(-belowMidpoint), -FLT_MAX);
  for (double x : {std::ldexp(1.0, 128) - std::ldexp(1.0, 103), 1e39, -1e39, 1e300,
                   std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(x);
    Outcome o = outcomeOf([&] { return static_cast<double>(toSingle(x)); });
    EXPECT_EQ(o.error, 6);
    EXPECT_EQ(o.site, number_site::toSingle);
  }
}

// --- readNumber -----------------------------------------------------------

struct ReadCase {
  std::string text;
  double value;
};

TEST(ReadNumber, ValuesOfTexts) {
  const std::vector<ReadCase> cases = {
      // The examples of the reading rule.
      {"  12", 12},
      {"12abc", 12},
      {"0012", 12},
      {"-3.5", -3.5},
      {".5", 0.5},
      {"5.", 5},
      {"1.5E3", 1500},
      {"2D-2", 0.02},
      {"1,000", 1},
      {"$5", 0},
      {"", 0},
      {"   ", 0},
      {"&H1F", 31},
      {"&17", 15},
      {"-", 0},
      {"1 2", 12},
      {"5%", 5},
      {"1 2 3", 123},
      {"- 5", -5},
      {"1.2.3", 1.2},
      {"1E", 1},
      {"1EX", 1},
      {"&HFFFF", -1},
      {"&H8000", -32768},
      {"&H7F", 127},
      // Blanks, tabs, line feeds and carriage returns.
      {"\t\n 7", 7},
      {"\r7", 7},
      {"1\r\n2\t3", 123},
      {" 1 E 3", 1000},
      {"1.\t5", 1.5},
      // Signs and exponents.
      {"+5", 5},
      {"--5", 0},
      {"+-5", 0},
      {"5-3", 5},
      {"5+3", 5},
      {"1e3", 1000},
      {"1d3", 1000},
      {"1E+3", 1000},
      {"1E-3", 0.001},
      {"1E3-2", 1000},
      {"1E+", 1},
      {"1E-X", 1},
      {"1E5.5", 1e5},
      {".", 0},
      {"-.", 0},
      {"E5", 0},
      {"0E99999", 0},
      {"1E-400", 0},
      {"1E-99999", 0},
      {"2E-324", 0},
      {"4.9E-324", 4.9e-324},
      {"1.797693134862315E308", 1.797693134862315e308},
      // Only 18 significant digits count. Here the 19th digit would have
      // rounded the value up to the next double; it is dropped instead.
      {"1152921504606847105", 1152921504606846976.0},
      {"000001152921504606847105", 1152921504606846976.0},
      {"1152921504606847105.99", 1152921504606846976.0},
      {"1.152921504606847105", 1.15292150460684710},
      {"123456789012345678901234", 123456789012345678e6},
      {"0.000000000000000000001234", 1.234e-21},
      {"0.1", 0.1},
      {"3.14159265358979", 3.14159265358979},
      {"-0.0000000000000000000000000123", -1.23e-26},
      // Type marks that change nothing.
      {"5!", 5},
      {"5#", 5},
      {"1.5!", 1.5},
      {"1.5#", 1.5},
      {"1E2#", 100},
      {"!", 0},
      {"#", 0},
      {"5&", 5},
      {"5 %", 5},
      {"1%abc", 1},
      {"0%", 0},
      {"000%", 0},
      {"32767%", 32767},
      {"-32768%", -32768},
      {"-2147483648&", -2147483648.0},
      {"2147483647&", 2147483647.0},
      // Hexadecimal and octal.
      {"&h1f", 31},
      {"&O17", 15},
      {"&o17", 15},
      {"&", 0},
      {"&H", 0},
      {"&18", 1},
      {"&H FF", 0},
      {"& 17", 0},
      {" \t\n&H10", 16},
      {"&H10000", 65536},
      {"&HFFFFFFFF", -1},
      {"&H80000000", -2147483648.0},
      {"&H7FFFFFFF", 2147483647.0},
      {"&H123456789", 305419896},  // the ninth digit would pass 32 bits
      {"&HFFFFFFFFF", -1},
      {"&H000000000001", 1},
      {"&37777777777", -1},
      {"&177777", -1},
      {"&HFFFF%", -1},
      {"&H10&", 16},
      // An "&" mark after a hexadecimal or octal number never refuses it.
      {"&H&", 0},
      {"&&", 0},
      {"&O&", 0},
      {"&HFFFF&", -1},
      {"&HG", 0},
      {"&H1F.5", 31},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    Outcome fast = outcomeOf([&] { return readNumber(c.text); });
    ASSERT_TRUE(fast.value.has_value()) << "error " << fast.error;
    EXPECT_TRUE(sameBits(*fast.value, c.value)) << *fast.value;
    Outcome full = outcomeOf([&] { return readNumberFullRule(c.text); });
    ASSERT_TRUE(full.value.has_value()) << "error " << full.error;
    EXPECT_TRUE(sameBits(*full.value, c.value)) << *full.value;
  }
}

TEST(ReadNumber, ZeroHasNoSign) {
  for (const char* text : {"-0", "-0.000", "-", "-1E-400", "- 0"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(std::signbit(readNumber(text)));
  }
}

struct ReadErrorCase {
  std::string text;
  int error;
};

TEST(ReadNumber, ErrorsOfTexts) {
  const std::vector<ReadErrorCase> cases = {
      {"1E400", 6},
      {"-1E400", 6},
      {".1E400", 6},
      {"1E99999", 6},
      {"1" + std::string(309, '0'), 6},
      // Rounds to the largest finite double itself.
      {"1.7976931348623157E308", 6},
      {"1.7976931348623158E308", 6},
      {"70000%", 13},
      {"32768%", 13},
      {"-32769%", 13},
      {"%", 13},
      {"  %", 13},
      {"-%", 13},
      {".%", 13},
      {"1.5%", 13},
      {"5.%", 13},
      {"1E2%", 13},
      {"1E%", 13},
      {"1E400%", 13},  // the mark is read before the value is formed
      {"99999999999999999999%", 13},
      {"2147483648&", 13},
      {"-2147483649&", 13},
      {"1.5&", 13},
      {"1E2&", 13},
      // A mark with no digits before it.
      {"-&", 13},
      {"&H%", 13},
      {"&%", 13},
      {"&H10000%", 13},
      {"&H80000000%", 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    for (auto read : {readNumber, readNumberFullRule}) {
      Outcome o = outcomeOf([&] { return read(c.text); });
      EXPECT_FALSE(o.value.has_value());
      EXPECT_EQ(o.error, c.error);
      EXPECT_EQ(o.site, number_site::readNumber);
    }
  }
}

void expectSameOutcome(const std::string& text) {
  Outcome fast = outcomeOf([&] { return readNumber(text); });
  Outcome full = outcomeOf([&] { return readNumberFullRule(text); });
  ASSERT_EQ(fast.value.has_value(), full.value.has_value()) << '"' << text << '"';
  if (fast.value) {
    ASSERT_TRUE(sameBits(*fast.value, *full.value))
        << '"' << text << "\" " << *fast.value << " vs " << *full.value;
  } else {
    ASSERT_EQ(fast.error, full.error) << '"' << text << '"';
  }
}

TEST(ReadNumber, ShortcutAgreesWithTheFullRuleOnAllShortTexts) {
  // Every text of up to six characters over an alphabet that drives the
  // shortcut through all of its branches and out of them.
  const std::string alphabet = "0 19.-+aE";
  std::string text;
  std::vector<std::size_t> index;
  for (std::size_t length = 0; length <= 6; ++length) {
    index.assign(length, 0);
    for (;;) {
      text.clear();
      for (std::size_t i : index) text += alphabet[i];
      expectSameOutcome(text);
      std::size_t k = 0;
      while (k < length && ++index[k] == alphabet.size()) index[k++] = 0;
      if (k == length) break;
    }
  }
}

TEST(ReadNumber, ShortcutAgreesWithTheFullRuleOnLongDigitTexts) {
  // Long digit strings with a point somewhere: around the fifteen digits that
  // the shortcut handles itself and the 22 places of its scale table.
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> digit(0, 9);
  for (int round = 0; round < 20000; ++round) {
    int length = 1 + static_cast<int>(random() % 30);
    std::string text;
    int zeros = static_cast<int>(random() % 4) == 0 ? static_cast<int>(random() % 25) : 0;
    text.append(zeros, '0');
    for (int i = 0; i < length; ++i) text += static_cast<char>('0' + digit(random));
    if (random() % 3 != 0) text.insert(random() % (text.size() + 1), 1, '.');
    if (random() % 4 == 0) text.insert(0, 1, '-');
    if (random() % 4 == 0) text.insert(random() % (text.size() + 1), 1, ' ');
    expectSameOutcome(text);
  }
}

}  // namespace
}  // namespace calloscn
