/*
 * Writes progress lines for programs to standard error, or to a file it opens itself and closes
 * when destroyed. Set writes a line only when the whole percent changes. Phase resets that memory
 * so the first figure of a new phase is always written, and End writes the closing line.
 */
#include "cli/ProgressLines.h"

#include <algorithm>

#include "cli/CliCommands.h"
#include "cli/Escape.h"
#include "core/text/Translate.h"

namespace morlint {

TProgressLines::TProgressLines(const std::string& fileName)
    : mOut(fileName.empty() ? stderr : std::fopen(fileName.c_str(), "we")),
      mOwned(!fileName.empty()) {
  if (!mOut)
    throw TUsageError(
        Sentence(Tr("--progress: „%s“ kann nicht geschrieben werden"), Escaped(fileName)));
}

TProgressLines::~TProgressLines() {
  if (mOwned) std::fclose(mOut);
}

void TProgressLines::Phase(const std::string& phase) {
  if (phase == mPhase) return;
  mPhase = phase;
  mShownPercent = -1;
}

void TProgressLines::Set(std::uint64_t done, std::uint64_t total) {
  // As in the console gauge, done is capped at total, and an unknown total of 0 reports 0 %.
  const int percent = total == 0 ? 0 : static_cast<int>(std::min(done, total) * 100 / total);
  if (percent == mShownPercent) return;
  mShownPercent = percent;
  std::fprintf(mOut, "progress=%s done_bytes=%llu total_bytes=%llu percent=%d\n", mPhase.c_str(),
               static_cast<unsigned long long>(done), static_cast<unsigned long long>(total),
               percent);
  std::fflush(mOut);
}

void TProgressLines::End(const std::string& outcome) {
  std::fprintf(mOut, "progress=end outcome=%s\n", outcome.c_str());
  std::fflush(mOut);
}

}  // namespace morlint
