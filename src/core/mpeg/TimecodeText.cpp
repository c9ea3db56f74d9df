#include "core/mpeg/TimecodeText.h"

#include <cctype>
#include <cstdio>
#include <limits>

#include "core/mpeg/Mpeg.h"

namespace morlint {

std::string FormatTimecode(int hours, int minutes, int seconds, int pictures) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d.%.2d", hours, minutes, seconds, pictures);
  return text;
}

std::string FormatClock(std::uint64_t ticks) {
  const std::uint64_t hundredths = ticks / (ClockRate / 100);
  char text[48];
  std::snprintf(text, sizeof text, "PTS %.2llu:%.2llu:%.2llu.%.2llu",
                static_cast<unsigned long long>(hundredths / 360000),
                static_cast<unsigned long long>(hundredths / 6000 % 60),
                static_cast<unsigned long long>(hundredths / 100 % 60),
                static_cast<unsigned long long>(hundredths % 100));
  return text;
}

std::optional<std::int32_t> ParseInt(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!std::isdigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

namespace {

struct TTimecodePieces {
  std::int32_t Hours, Minutes, Seconds, Pictures;
};

// Characters 1-2, 4-5, 7-8 and 10-12 of the text, as far as it reaches.
std::optional<TTimecodePieces> Pieces(const std::string& text) {
  auto piece = [&text](std::size_t from, std::size_t count) {
    return ParseInt(from < text.size() ? text.substr(from, count) : std::string());
  };
  const auto h = piece(0, 2), m = piece(3, 2), s = piece(6, 2), f = piece(9, 3);
  if (!h || !m || !s || !f) return std::nullopt;
  return TTimecodePieces{*h, *m, *s, *f};
}

}  // namespace

std::optional<std::int32_t> TimecodeToFrames(const std::string& text) {
  const auto pieces = Pieces(text);
  if (!pieces) return std::nullopt;
  const auto [h, m, s, f] = *pieces;
  // The count is a signed 32-bit number; hours up to 31 keep it in range.
  const std::int64_t count = ((std::int64_t{h} * 60 + m) * 60 + s) * 25 + f / 40;
  return static_cast<std::int32_t>(count);
}

std::optional<std::int64_t> TimecodeOrder(const std::string& text) {
  const auto pieces = Pieces(text);
  if (!pieces) return std::nullopt;
  const auto [h, m, s, p] = *pieces;
  // Two digits of minutes and seconds, three of pictures: each place below 100 or 1000.
  return ((std::int64_t{h} * 100 + m) * 100 + s) * 1000 + p;
}

}  // namespace morlint
