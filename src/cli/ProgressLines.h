#pragma once
// Progress for programs, as ffmpeg -progress gives it: untranslated
// "key=value" lines, one per whole percent, on standard error or in a file.

#include <cstdint>
#include <cstdio>
#include <string>

namespace morlint {

class TProgressLines {
 public:
  // An empty name writes to standard error; raises TUsageError when the
  // file cannot be opened.
  explicit TProgressLines(const std::string& fileName);
  ~TProgressLines();
  TProgressLines(const TProgressLines&) = delete;
  TProgressLines& operator=(const TProgressLines&) = delete;

  // What the following figures count: "survey", "search", "copy", "find".
  void Phase(const std::string& phase);
  // "progress=PHASE done_bytes=N total_bytes=M percent=P", when the percent
  // (or the phase) changed since the last line.
  void Set(std::uint64_t done, std::uint64_t total);
  // "progress=end outcome=KEY" as the last line.
  void End(const std::string& outcome);
  bool OnStandardError() const { return !mOwned; }

 private:
  std::FILE* mOut;
  bool mOwned;
  std::string mPhase = "survey";
  int mShownPercent = -1;
};

}  // namespace morlint
