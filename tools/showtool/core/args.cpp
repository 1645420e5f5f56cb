/*
 * Turns option text into sizes, frame rates, decimal numbers and bounded counts. Every parser
 * first checks the whole text against a strict grammar, with no blanks, signs or hex where none
 * are expected. It then checks the range and reports any failure through fail as a UsageError that
 * quotes the option and its text.
 */
#include "tools/showtool/core/args.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "tools/showtool/core/error.h"

namespace showtool {
namespace {

// Declared noreturn, so callers need no return value after calling it.
[[noreturn]] void fail(const char* option, const std::string& text, const char* expected) {
  throw UsageError(std::string(option) + " \"" + text + "\": expected " + expected);
}

// Parses all of `text` as a decimal integer; false on anything else.
bool parseWholeInteger(const std::string& text, std::int64_t& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  // At most twelve digits, so strtoll cannot overflow here.
  if (text.size() > 12) return false;  // keeps products of two such numbers inside 64 bits
  value = std::strtoll(text.c_str(), nullptr, 10);
  return true;
}

}  // namespace

Size parseSize(const std::string& text, const char* option) {
  // The first 'x' or 'X' splits the text: "1280x720" gives 1280 and 720, while "1x2x3" fails
  // because "2x3" is not all digits.
  const std::size_t x = text.find_first_of("xX");
  std::int64_t w = 0, h = 0;
  if (x == std::string::npos || !parseWholeInteger(text.substr(0, x), w) ||
      !parseWholeInteger(text.substr(x + 1), h)) {
    fail(option, text, "WIDTHxHEIGHT, e.g. 1280x720");
  }
  // Both sides are at most kMaxSide, so the casts to int below keep their values.
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
    fail(option, text, "both sides from 1 to 16384 pixels");
  }
  return {static_cast<int>(w), static_cast<int>(h)};
}

FrameRate parseFrameRate(const std::string& text, const char* option) {
  FrameRate rate;
  const std::size_t slash = text.find('/');
  const std::size_t dot = text.find('.');
  bool ok = false;
  // With a slash both parts must be whole numbers: "60000/1001" stays as it is, while "30/1.5"
  // fails.
  if (slash != std::string::npos) {
    ok = parseWholeInteger(text.substr(0, slash), rate.num) &&
         parseWholeInteger(text.substr(slash + 1), rate.den);
  } else if (dot != std::string::npos) {
    // A decimal rate is the fraction it spells: 29.97 is 2997/100.
    const std::string whole = text.substr(0, dot), fraction = text.substr(dot + 1);
    std::int64_t w = 0, f = 0;
    // A dot needs digits on at least one side and at most six decimals: ".5" and "30." pass, "."
    // fails.
    ok = fraction.size() <= 6 && (whole.empty() || parseWholeInteger(whole, w)) &&
         (fraction.empty() || parseWholeInteger(fraction, f)) && !(whole.empty() && fraction.empty());
    rate.den = 1;
    // The denominator is 10 to the number of decimals: ".5" gives 5/10, which the gcd step below
    // reduces to 1/2.
    for (std::size_t i = 0; i < fraction.size(); ++i) rate.den *= 10;
    rate.num = w * rate.den + f;
  } else {
    ok = parseWholeInteger(text, rate.num);
    rate.den = 1;
  }
  if (!ok) fail(option, text, "a frame rate such as 30, 29.97 or 60000/1001");
  // A zero denominator ("30/0") is refused here, before perSecond divides by it.
  if (rate.num <= 0 || rate.den <= 0 || rate.perSecond() > 1000.0) {
    fail(option, text, "a frame rate above 0 and at most 1000");
  }
  // Reduces the fraction to lowest terms, so "60/2" becomes 30/1 and equal rates compare equal.
  const std::int64_t common = std::gcd(rate.num, rate.den);
  rate.num /= common;
  rate.den /= common;
  return rate;
}

double parseNumber(const std::string& text, const char* option) {
  // Decimal only: strtod alone would also take "0x10", "inf", "nan" and leading blanks.
  std::size_t at = 0;
  const auto digitsFrom = [&](std::size_t from) {
    std::size_t end = from;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    return end;
  };
  // The grammar is checked by hand: optional sign, digits, optional dot and digits, then an
  // optional exponent. strtod only supplies the value.
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  std::size_t end = digitsFrom(at);
  bool digits = end > at;
  if (end < text.size() && text[end] == '.') {
    const std::size_t fraction = digitsFrom(end + 1);
    digits = digits || fraction > end + 1;
    end = fraction;
  }
  if (digits && end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    std::size_t exponent = end + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    const std::size_t exponentEnd = digitsFrom(exponent);
    // An exponent without digits sets end to 0, which can never equal the text's length: "1e" and
    // "2e+" are refused.
    end = exponentEnd > exponent ? exponentEnd : 0;
  }
  errno = 0;
  const double value = std::strtod(text.c_str(), nullptr);
  // A value too large for a double, such as "1e999", sets ERANGE or comes back infinite and is
  // refused.
  if (!digits || end != text.size() || errno == ERANGE || !std::isfinite(value)) {
    fail(option, text, "a decimal number");
  }
  return value;
}

int parseCount(const std::string& text, const char* option, int low, int high) {
  std::int64_t value = 0;
  // The range is inclusive at both ends; signs are refused, so "-1" fails even when low is
  // negative.
  if (!parseWholeInteger(text, value) || value < low || value > high) {
    fail(option, text,
         ("a whole number from " + std::to_string(low) + " to " + std::to_string(high)).c_str());
  }
  return static_cast<int>(value);
}

}  // namespace showtool
