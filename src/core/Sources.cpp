#include "core/Sources.h"

#include <utility>

#include "core/Errors.h"
#include "core/TimecodeText.h"

namespace morlint {

namespace {

// Counts are compared as unsigned 32-bit numbers. A text that is no time code
// fails with the part's name, so the user learns which file it is.
std::uint32_t Frames(const std::string& timecode, const TSourceEntry& entry) {
  try {
    return static_cast<std::uint32_t>(TimecodeToFrames(timecode));
  } catch (EConvertError& error) {
    error.SetFileName(entry.FileName);
    throw;
  }
}

}  // namespace

bool AppendSource(TSourceList& sources, THost& host) {
  if (sources.size() >= MaxSources) {
    host.LogLine("Es können höchstens 256 Quelldateien verbunden werden.");
    return false;
  }
  sources.emplace_back();
  return true;
}

void SortSources(TSourceList& sources) {
  if (sources.size() < 2) return;
  // One backward pass: the list was in order before the last append, so this
  // carries the new entry down to its place and leaves equal counts behind.
  for (std::size_t i = sources.size() - 1; i-- > 0;) {
    const std::uint32_t here = Frames(sources[i].FirstTimecode, sources[i]);
    const std::uint32_t next = Frames(sources[i + 1].FirstTimecode, sources[i + 1]);
    if (here > next) std::swap(sources[i], sources[i + 1]);
  }
}

bool CheckSources(const TSourceList& sources) {
  if (sources.size() < 2) return false;
  for (std::size_t i = 0; i + 1 < sources.size(); ++i) {
    const TSourceEntry& a = sources[i];
    const TSourceEntry& b = sources[i + 1];
    if (Frames(a.LastTimecode, a) < Frames(b.FirstTimecode, b)) return false;  // a gap
    if (Frames(a.FirstTimecode, a) == Frames(b.FirstTimecode, b)) return false;
    if (!(Frames(a.LastTimecode, a) < Frames(b.LastTimecode, b)))
      return false;  // b reaches no further
  }
  return true;
}

void RemoveSource(TSourceList& sources, std::size_t index) {
  if (index >= sources.size()) return;
  sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace morlint
