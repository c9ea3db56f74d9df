#include "Sources.h"

#include <cstdint>
#include <utility>

#include "Gemein.h"

namespace {
// Counts have always been compared as unsigned 32-bit numbers.
std::uint32_t Frames(const std::string& timecode) {
  return static_cast<std::uint32_t>(TimecodeToFrames(timecode));
}
}  // namespace

bool AppendSource(TSources& sources, THost& host) {
  if (sources.size() >= MaxSources) {
    host.LogLine("Es können höchstens 256 Quelldateien verbunden werden.");
    return false;
  }
  sources.emplace_back();
  return true;
}

void SortSources(TSources& sources) {
  if (sources.size() < 2) return;
  // One backward pass: the list was in order before the last append, so this
  // carries the new entry down to its place and leaves equal counts behind.
  for (std::size_t i = sources.size() - 1; i-- > 0;) {
    const std::uint32_t here = Frames(sources[i].FirstTimecode);
    const std::uint32_t next = Frames(sources[i + 1].FirstTimecode);
    if (here > next) std::swap(sources[i], sources[i + 1]);
  }
}

bool CheckSources(const TSources& sources) {
  if (sources.size() < 2) return false;
  for (std::size_t i = 0; i + 1 < sources.size(); ++i) {
    const TTimecodes& a = sources[i];
    const TTimecodes& b = sources[i + 1];
    if (Frames(a.LastTimecode) < Frames(b.FirstTimecode)) return false;  // a gap
    if (Frames(a.FirstTimecode) == Frames(b.FirstTimecode)) return false;
    if (!(Frames(a.LastTimecode) < Frames(b.LastTimecode))) return false;  // b reaches no further
  }
  return true;
}

void RemoveSource(TSources& sources, std::size_t index) {
  if (index >= sources.size()) return;
  sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(index));
}
