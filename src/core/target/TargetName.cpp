#include "core/target/TargetName.h"

#include <algorithm>
#include <regex>

namespace morlint {

namespace {

struct TSplitName {
  std::string Folder;     // empty or ending in '/'
  std::string Stem;       // the name without its extension
  std::string Extension;  // with its dot; empty where there is none
};

TSplitName Split(const std::string& path) {
  const std::size_t nameStart = path.find_last_of('/') + 1;  // 0 when there is no folder
  const std::size_t dot = path.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && dot >= nameStart;
  return {path.substr(0, nameStart),
          path.substr(nameStart, (hasExtension ? dot : path.size()) - nameStart),
          hasExtension ? path.substr(dot) : std::string()};
}

bool IsContainerExtension(std::string extension) {
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
  return std::find(ContainerExtensions.begin(), ContainerExtensions.end(), extension) !=
         ContainerExtensions.end();
}

bool IsNumber(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A split volume ("Film.mpg.001") names its container before the number.
TSplitName WithoutVolumeNumber(const std::string& path) {
  TSplitName name = Split(path);
  if (name.Extension.size() > 1 && IsNumber(name.Extension.substr(1)) && !name.Stem.empty()) {
    TSplitName inner = Split(name.Folder + name.Stem);
    if (IsContainerExtension(inner.Extension)) return inner;
  }
  return name;
}

// A part number after a separator, in brackets, or after a part word.
const std::regex& PartNumber() {
  static const std::regex rule(
      R"(^(.*?)(?:[ _.\-]+\d+|[ _.\-]*\(\d+\)|(?:^|[ _.\-]+)(?:cd|dvd|disc|disk|part|teil)[ _.\-]*\d+)$)",
      std::regex::icase);
  return rule;
}

std::string FolderName(const std::string& folder) {
  const std::string trimmed = folder.substr(0, folder.find_last_not_of('/') + 1);
  return trimmed.substr(trimmed.find_last_of('/') + 1);
}

}  // namespace

std::string PartsExtension(const std::string& firstPart) {
  const TSplitName name = WithoutVolumeNumber(firstPart);
  return IsContainerExtension(name.Extension) ? name.Extension : ".mpg";
}

std::string TargetFileName(const std::string& chosen, const std::string& partsExtension) {
  const TSplitName name = Split(chosen);
  if (IsContainerExtension(name.Extension)) return chosen;  // keeps its case
  return name.Folder + name.Stem + partsExtension;
}

std::string SuggestedTargetName(const std::string& firstPart,
                                const std::function<bool(const std::string&)>& exists) {
  const TSplitName name = WithoutVolumeNumber(firstPart);
  const std::string extension = IsContainerExtension(name.Extension) ? name.Extension : ".mpg";
  std::smatch match;
  std::string stem = std::regex_match(name.Stem, match, PartNumber()) ? match[1].str() : name.Stem;
  if (stem.empty() || IsNumber(stem)) {
    const std::string folder = FolderName(name.Folder);
    if (!folder.empty())
      stem = folder;
    else if (stem.empty())
      stem = name.Stem;
  }
  std::string candidate = name.Folder + stem + extension;
  for (int suffix = 1; exists(candidate); ++suffix)
    candidate = name.Folder + stem + " (" + std::to_string(suffix) + ")" + extension;
  return candidate;
}

}  // namespace morlint
