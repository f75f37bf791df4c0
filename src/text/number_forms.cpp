#include "text/number_forms.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "system/run_error.h"

namespace calloscn {

namespace {

// Writes the decimal digits of magnitude backwards so that they end just
// before end; returns where they begin.
char* putDigits(char* end, unsigned long long magnitude) {
  do {
    *--end = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  return end;
}

// Sign position and digits of a whole number, with the trailing blank of the
// print form when withBlank is set.
std::string wholeForm(long long value, bool withBlank) {
  char buf[32];
  char* end = buf + sizeof buf;
  char* digitsEnd = end;
  if (withBlank) *--digitsEnd = ' ';
  // The magnitude is taken in unsigned arithmetic so that the most negative
  // value has one too.
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  char* begin = putDigits(digitsEnd, magnitude);
  *--begin = value < 0 ? '-' : ' ';
  return std::string(begin, end);
}

// Print or text form of a single. Whole numbers of up to seven digits take
// the integer path, which gives the same bytes; speeds and counts shown for
// every caller are of that kind.
std::string singleForm(float value, bool withBlank) {
  if (value == 0.0f) return withBlank ? " 0 " : " 0";
  std::string out;
  out += std::signbit(value) ? '-' : ' ';
  if (std::isnan(value) || std::isinf(value)) {
    // The program's own arithmetic never stores these (a conversion that
    // would overflow raises error 6 instead), but a form must still exist.
    out += std::isnan(value) ? "NAN" : "INF";
    if (withBlank) out += ' ';
    return out;
  }
  float magnitude = std::fabs(value);
  if (magnitude < 1e7f && magnitude == std::floor(magnitude))
    return wholeForm(static_cast<long long>(value), withBlank);

  // The exact decimal expansion of the stored value: a single has at most 112
  // significant decimal digits, so 121 of them leave nothing rounded away.
  char exact[160];
  std::snprintf(exact, sizeof exact, "%.120e", static_cast<double>(magnitude));
  // exact is "d.ddd...e[+-]xx". Keep the first eight significant digits.
  char digits[8];
  digits[0] = exact[0];
  std::memcpy(digits + 1, exact + 2, 7);
  int firstExponent = std::atoi(std::strchr(exact, 'e') + 1);

  // Seven significant digits, halves up: an 8th digit of 5 or more raises
  // the 7th, the carry running left.
  int n = 7;
  if (digits[7] >= '5') {
    int i = 6;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = '1';
      ++firstExponent;
    }
  }
  while (n > 1 && digits[n - 1] == '0') --n;
  int e = firstExponent - n + 1;  // exponent of the last significant digit

  if (e >= -7 && n + e <= 7) {
    int k = n + e;  // digits before the point
    if (k >= n) {
      out.append(digits, n);
      out.append(k - n, '0');
    } else if (k > 0) {
      out.append(digits, k);
      out += '.';
      out.append(digits + k, n - k);
    } else {
      out += '.';
      out.append(-k, '0');
      out.append(digits, n);
    }
  } else {
    out += digits[0];
    if (n > 1) {
      out += '.';
      out.append(digits + 1, n - 1);
    }
    out += 'E';
    out += firstExponent < 0 ? '-' : '+';
    int x = std::abs(firstExponent);
    if (x < 10) out += '0';
    out += std::to_string(x);
  }
  if (withBlank) out += ' ';
  return out;
}

bool ignoredInNumber(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value of c as a digit of a number in base 16 (&H) or base 8 (&O, &);
// nothing when c is no digit of that base.
std::optional<int> digitValue(char c, int base) {
  int d;
  if (c >= '0' && c <= '9') {
    d = c - '0';
  } else if (c >= 'A' && c <= 'F') {
    d = c - 'A' + 10;
  } else if (c >= 'a' && c <= 'f') {
    d = c - 'a' + 10;
  } else {
    return std::nullopt;
  }
  if (d >= base) return std::nullopt;
  return d;
}

[[noreturn]] void typeMismatch() { throw RunError(kTypeMismatch, number_site::readNumber); }

// "&H", "&O" or "&" numbers; pos stands just behind the "&". Blanks are not
// skipped here.
double readRadixNumber(std::string_view text, std::size_t pos) {
  int base = 8;
  if (pos < text.size() && (text[pos] == 'H' || text[pos] == 'h')) {
    base = 16;
    ++pos;
  } else if (pos < text.size() && (text[pos] == 'O' || text[pos] == 'o')) {
    ++pos;
  }
  std::uint32_t value = 0;
  bool anyDigit = false;
  for (; pos < text.size(); ++pos) {
    const std::optional<int> d = digitValue(text[pos], base);
    if (!d) break;
    std::uint64_t next = static_cast<std::uint64_t>(value) * base + *d;
    if (next > 0xFFFF'FFFFULL) break;  // this digit and the rest are not read
    value = static_cast<std::uint32_t>(next);
    anyDigit = true;
  }
  long long result;
  if (value <= 0xFFFF) {
    result = value >= 0x8000 ? static_cast<long long>(value) - 0x1'0000 : value;
  } else {
    result = value >= 0x8000'0000U ? static_cast<long long>(value) - 0x1'0000'0000LL : value;
  }
  // Only "%" can refuse a hexadecimal or octal number: one that does not
  // fit 16 bits, or no digits at all. An "&" after it changes nothing.
  if (pos < text.size() && text[pos] == '%' && (!anyDigit || result < -32768 || result > 32767))
    typeMismatch();
  return static_cast<double>(result);
}

// The value of a plain whole number written as the significant digits
// followed by `scale` zeros, if it lies within lo ... hi.
bool wholeNumberWithin(const char* digits, int count, long long scale, bool negative,
                       long long lo, long long hi) {
  if (count == 0) return true;  // only zeros
  if (count + scale > 10) return false;
  long long v = 0;
  for (int i = 0; i < count; ++i) v = v * 10 + (digits[i] - '0');
  for (long long i = 0; i < scale; ++i) v *= 10;
  if (negative) v = -v;
  return v >= lo && v <= hi;
}

// Texts of blanks and decimal digits with at most one point and an optional
// leading sign: the fields of every caller-log entry. Gives false when the
// text needs the full rule. The value is exact or one correctly rounded
// division of exact doubles, which is what the full rule's rounding gives.
bool readPlainNumber(std::string_view text, double& result) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  std::uint64_t mantissa = 0;
  int significant = 0;
  int fractionDigits = 0;
  bool point = false;
  bool started = false;  // a sign, digit or point has been seen
  bool negative = false;
  for (char c : text) {
    if (ignoredInNumber(c)) continue;
    if (isDigit(c)) {
      started = true;
      if (mantissa == 0 && c == '0') {
        if (point) ++fractionDigits;
      } else {
        if (significant == 15) return false;
        mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
        ++significant;
        if (point) ++fractionDigits;
      }
      if (fractionDigits > 22) return false;
    } else if (c == '.') {
      if (point) return false;
      point = started = true;
    } else if ((c == '+' || c == '-') && !started) {
      negative = c == '-';
      started = true;
    } else if (std::strchr("+-EeDd%&!#", c) != nullptr) {
      return false;
    } else {
      break;  // ends the number; the rest is ignored
    }
  }
  if (mantissa == 0) {
    result = 0.0;
    return true;
  }
  double v = static_cast<double>(mantissa);
  if (fractionDigits > 0) v /= kPowers[fractionDigits];
  result = negative ? -v : v;
  return true;
}

}  // namespace

std::string printForm(long long value) { return wholeForm(value, true); }
std::string textForm(long long value) { return wholeForm(value, false); }
std::string printForm(float value) { return singleForm(value, true); }
std::string textForm(float value) { return singleForm(value, false); }

std::int16_t roundToInteger(double x) {
  if (std::isnan(x)) throw RunError(kOverflow, number_site::roundToInteger);
  // Ties go to the even neighbour whatever the floating-point rounding mode.
  double below = std::floor(x);
  double rest = x - below;  // exact
  double r = below;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(below, 2.0) != 0.0)) r = below + 1.0;
  if (r < -32768.0 || r > 32767.0) throw RunError(kOverflow, number_site::roundToInteger);
  return static_cast<std::int16_t>(r);
}

float toSingle(double x) {
  // Magnitudes from the midpoint between the largest single and 2^128 upward
  // round to infinity, which a single variable cannot hold.
  static const double kLimit = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  if (std::isnan(x) || std::fabs(x) >= kLimit) throw RunError(kOverflow, number_site::toSingle);
  return static_cast<float>(x);
}

double readNumber(std::string_view text) {
  double result;
  if (readPlainNumber(text, result)) return result;
  return readNumberFullRule(text);
}

double readNumberFullRule(std::string_view text) {
  std::size_t pos = 0;
  const std::size_t size = text.size();
  while (pos < size && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n')) ++pos;
  if (pos < size && text[pos] == '&') return readRadixNumber(text, pos + 1);

  // Decimal mode: the next character that is not ignored, or 0 at the end.
  auto peek = [&]() -> char {
    while (pos < size && ignoredInNumber(text[pos])) ++pos;
    return pos < size ? text[pos] : '\0';
  };

  bool negative = false;
  char c = peek();
  if (c == '+' || c == '-') {
    negative = c == '-';
    ++pos;
    c = peek();
  }

  char digits[18];
  int count = 0;           // significant digits kept
  long long scale = 0;     // decimal exponent of the last kept digit
  bool anyDigit = false;
  bool point = false;
  for (;; c = peek()) {
    if (isDigit(c)) {
      anyDigit = true;
      if (count == 0 && c == '0') {
        if (point) --scale;  // leading zeros count for nothing
      } else if (count < 18) {
        digits[count++] = c;
        if (point) --scale;
      } else if (!point) {
        ++scale;  // digits beyond the 18th only move the point
      }
      ++pos;
    } else if (c == '.' && !point) {
      point = true;
      ++pos;
    } else {
      break;
    }
  }

  bool exponentWritten = false;
  long long exponent = 0;
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    exponentWritten = true;
    ++pos;
    c = peek();
    bool exponentNegative = false;
    if (c == '+' || c == '-') {
      exponentNegative = c == '-';
      ++pos;
      c = peek();
    }
    for (; isDigit(c); c = peek()) {
      exponent = std::min(exponent * 10 + (c - '0'), 32767LL);
      ++pos;
    }
    if (exponentNegative) exponent = -exponent;
  }

  bool plainWhole = anyDigit && !point && !exponentWritten;
  if (c == '%' && !(plainWhole && wholeNumberWithin(digits, count, scale, negative, -32768, 32767)))
    typeMismatch();
  if (c == '&' &&
      !(plainWhole && wholeNumberWithin(digits, count, scale, negative, -2147483648LL, 2147483647LL)))
    typeMismatch();

  if (count == 0) return 0.0;
  // A canonical decimal text for strtod, which rounds correctly to nearest.
  char canonical[64];
  int length = 0;
  if (negative) canonical[length++] = '-';
  std::memcpy(canonical + length, digits, count);
  length += count;
  std::snprintf(canonical + length, sizeof canonical - length, "e%lld", scale + exponent);
  double value = std::strtod(canonical, nullptr);
  if (std::isinf(value) || std::fabs(value) >= DBL_MAX) throw RunError(kOverflow, number_site::readNumber);
  return value == 0.0 ? 0.0 : value;  // an underflow is 0, without sign
}

}  // namespace calloscn
