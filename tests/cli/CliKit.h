#pragma once
// What the command-line tests share: the tool's output as lines, the names in
// a folder, and three overlapping parts of one synthetic stream.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/CliRunner.h"
#include "support/SyntheticStream.h"
#include "support/TempDir.h"

namespace morlint {

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::vector<std::string> DirEntries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

inline bool HasLine(const TCliResult& r, const std::string& line) {
  const auto lines = Lines(r.Out);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Three parts of one synthetic stream that overlap by a few GOPs.
struct TParts {
  TTempDir Dir;
  std::vector<std::uint8_t> Whole;
  std::string A, B, C;
  TParts() {
    std::vector<TGopHeader> gops;
    for (int i = 0; i < 40; ++i) {
      char timecode[16];
      std::snprintf(timecode, sizeof timecode, "00:01:%02d.00", i);
      gops.push_back({static_cast<std::uint64_t>(i) * 50000 + 123, timecode});
    }
    Whole = MakeGopStream(2000000, gops, 4);
    A = Part("a.mpg", 0, 900000);
    B = Part("b.mpg", 700000, 1600000);
    C = Part("c.mpg", 1400000, Whole.size());
  }
  std::string Part(const std::string& name, std::size_t begin, std::size_t end) const {
    return Dir.Write(name, {Whole.begin() + static_cast<std::ptrdiff_t>(begin),
                            Whole.begin() + static_cast<std::ptrdiff_t>(end)});
  }
};

}  // namespace morlint
