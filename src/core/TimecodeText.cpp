/*
 * Turns time-code texts into numbers and back: StrToInt parses one decimal piece strictly, and
 * TimecodeToFrames cuts a text into four fixed-position pieces and folds them into a count at 25
 * per second.
 */
#include "core/TimecodeText.h"

#include <cctype>
#include <cstdio>
#include <limits>

#include "core/Errors.h"

namespace morlint {

std::string FormatTimecode(int hours, int minutes, int seconds, int pictures) {
  char text[32];
  // %.2d pads to at least two digits with leading zeros, so 5 gives "05"; wider values are printed
  // whole.
  std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d.%.2d", hours, minutes, seconds, pictures);
  return text;
}

std::int32_t StrToInt(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) throw EConvertError(text);
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!std::isdigit(c)) throw EConvertError(text);
    value = value * 10 + (c - '0');
    // One above the 32-bit maximum is let through so that "-2147483648" fits once negated;
    // "2147483648" is refused after the sign is applied.
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
      throw EConvertError(text);
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) throw EConvertError(text);
  return static_cast<std::int32_t>(value);
}

std::int32_t TimecodeToFrames(const std::string& text) {
  // Characters 1-2, 4-5, 7-8 and 10-12 of the text, as far as it reaches.
  auto piece = [&text](std::size_t from, std::size_t count) {
    return from < text.size() ? text.substr(from, count) : std::string();
  };
  const std::int64_t h = StrToInt(piece(0, 2));
  const std::int64_t m = StrToInt(piece(3, 2));
  const std::int64_t s = StrToInt(piece(6, 2));
  // The last piece, up to three digits, is divided by 40: "00:00:01.120" gives 1 * 25 + 120 / 40 =
  // 28.
  const std::int64_t f = StrToInt(piece(9, 3));
  // The count is a signed 32-bit number; hours up to 31 keep it in range.
  return static_cast<std::int32_t>(((h * 60 + m) * 60 + s) * 25 + f / 40);
}

}  // namespace morlint
