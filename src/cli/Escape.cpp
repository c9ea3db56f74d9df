/*
 * Turns arbitrary bytes into one printable line by escaping the backslash and control bytes; bytes
 * from 0x80 upward pass through unchanged, so UTF-8 names stay readable.
 */
#include "cli/Escape.h"

namespace morlint {

std::string Escaped(const std::string& text) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      shown += "\\\\";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\t') {
      shown += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      shown += "\\x";
      shown += Hex[byte >> 4];
      shown += Hex[byte & 0xF];
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace morlint
