/*
 * Builds JSON text step by step. TJsonWriter keeps a stack with one flag per open object or array,
 * so BeforeValue puts a comma before every value except the first in each container, and a Key
 * stops the comma before the value that follows it. JsonString walks the text by the UTF-8
 * sequences that Utf8Length finds, escapes quotes, backslashes and control bytes, and turns each
 * invalid byte into U+FFFD. Callers must pair each Begin with its End and put a Key before every
 * value inside an object; the writer does not check either rule.
 */
#include "cli/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace morlint {

namespace {

// The length of the UTF-8 sequence at `at`, or 0 when it is not a whole,
// shortest, valid one.
std::size_t Utf8Length(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  // A byte below 0x80 is ASCII and always makes a sequence of its own.
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint32_t code = 0;
  // Lead bytes 0xC0 and 0xC1 can only start overlong two-byte forms, and leads from 0xF5 upward
  // would exceed U+10FFFF, so both fall through to 0.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as invalid.
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(at + i) & 0x3F);
  }
  // Rejects overlong three- and four-byte forms, values above U+10FFFF and UTF-16 surrogate
  // halves; for example, E0 80 80 decodes to 0, which is below 0x800, so it gives 0.
  if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || code > 0x10FFFF ||
      (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  return length;
}

}  // namespace

bool IsUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8Length(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8Length(text, i);
    if (length == 0) {
      out += "\\ufffd";  // the name's bytes are in its "_hex" member
      ++i;
      continue;
    }
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      // A valid multi-byte sequence is copied whole.
      out.append(text, i, length);
    }
    i += length;
  }
  return out + "\"";
}

void TJsonWriter::BeforeValue() {
  // A value right after its key takes no comma, because the key already wrote any comma that was
  // needed.
  if (mAfterKey) {
    mAfterKey = false;
    return;
  }
  // A value at the top level, outside any container, takes no comma.
  if (mFirst.empty()) return;
  if (!mFirst.back()) mText += ',';
  mFirst.back() = false;
}

TJsonWriter& TJsonWriter::Key(const std::string& key) {
  BeforeValue();
  mText += JsonString(key) + ':';
  mAfterKey = true;
  return *this;
}

void TJsonWriter::BeginObject() {
  BeforeValue();
  mText += '{';
  mFirst.push_back(true);
}

void TJsonWriter::EndObject() {
  mText += '}';
  // Needs a matching BeginObject, because mFirst must not be empty here.
  mFirst.pop_back();
}

void TJsonWriter::BeginArray() {
  BeforeValue();
  mText += '[';
  mFirst.push_back(true);
}

void TJsonWriter::EndArray() {
  mText += ']';
  mFirst.pop_back();
}

void TJsonWriter::String(const std::string& text) {
  BeforeValue();
  mText += JsonString(text);
}

void TJsonWriter::Number(std::uint64_t value) {
  BeforeValue();
  mText += std::to_string(value);
}

void TJsonWriter::Number(double value) {
  // JSON has no NaN or infinity, so those values are written as null.
  if (!std::isfinite(value)) return Null();
  BeforeValue();
  // Not printf: the locale's decimal comma would break the number.
  char text[32];
  // to_chars with no format gives the shortest text that reads back as the same double, which fits
  // easily in 32 chars.
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  mText.append(text, end);
}

void TJsonWriter::Bool(bool value) {
  BeforeValue();
  mText += value ? "true" : "false";
}

void TJsonWriter::Null() {
  BeforeValue();
  mText += "null";
}

void TJsonWriter::OptionalNumber(const std::optional<std::uint64_t>& value) {
  if (value)
    Number(*value);
  else
    Null();
}

void TJsonWriter::OptionalString(const std::optional<std::string>& text) {
  if (text)
    String(*text);
  else
    Null();
}

}  // namespace morlint
