#pragma once
// A small JSON writer for the tool's --json output: commas and nesting kept
// right by the writer, strings escaped (control characters as \u00XX, bytes
// that are not UTF-8 as U+FFFD).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morlint {

class TJsonWriter {
 public:
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The name of the next value, inside an object.
  TJsonWriter& Key(const std::string& key);
  void String(const std::string& text);
  void Number(std::uint64_t value);
  void Number(double value);
  void Bool(bool value);
  void Null();
  // The value or null.
  void OptionalNumber(const std::optional<std::uint64_t>& value);
  void OptionalString(const std::optional<std::string>& text);

  // The document, ended by a newline.
  std::string Text() const { return mText + "\n"; }

 private:
  void BeforeValue();

  std::string mText;
  std::vector<bool> mFirst;  // per open object or array: no member written yet
  bool mAfterKey = false;
};

// True when `text` is well-formed UTF-8.
bool IsUtf8(const std::string& text);

// `text` as a JSON string literal, quotes included.
std::string JsonString(const std::string& text);

}  // namespace morlint
