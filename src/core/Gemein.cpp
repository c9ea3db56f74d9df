/*
 * Queries the file system through stat, which follows symbolic links. Parses decimal and time-code
 * text strictly, raising EConvertError instead of falling back to a default.
 */
#include "Gemein.h"

#include <sys/stat.h>

#include <cctype>
#include <limits>

#include "Errors.h"

std::uint64_t FileSizeBytes(const std::string& name) {
  struct stat st {};
  if (stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

std::uint64_t FileSizeKB(const std::string& name) { return FileSizeBytes(name) / 1024; }

bool FileExists(const std::string& name) {
  struct stat st {};
  return stat(name.c_str(), &st) == 0;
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
    // The value is accumulated in 64 bits and allowed up to 2147483648, so that "-2147483648"
    // parses. The same magnitude without a minus sign is refused once the sign has been applied.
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
    // A piece that starts past the end of the text is empty, and StrToInt refuses empty text, so a
    // time code that is too short raises EConvertError.
    return from < text.size() ? text.substr(from, count) : std::string();
  };
  // For example, "01:02:03.40" gives h 1, m 2, s 3 and f 40. That is 3723 seconds times 25, plus
  // 40/40, which is 93076.
  const std::int64_t h = StrToInt(piece(0, 2));
  const std::int64_t m = StrToInt(piece(3, 2));
  const std::int64_t s = StrToInt(piece(6, 2));
  const std::int64_t f = StrToInt(piece(9, 3));
  // Signed 32-bit arithmetic, as the count has always been kept.
  return static_cast<std::int32_t>(((h * 60 + m) * 60 + s) * 25 + f / 40);
}
