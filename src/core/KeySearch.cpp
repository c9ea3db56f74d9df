/*
 * Finds the last place of a byte key in the final `reach` bytes of a file that the caller's
 * `place` test accepts. It reads backward from the end in windows that double in size, so a hit
 * near the end costs one small read, and it passes events between windows.
 */
#include "core/KeySearch.h"

#include <algorithm>

namespace morlint {

std::optional<std::uint64_t> SearchFromEnd(TReadFile& file, std::uint64_t size,
                                           const std::vector<std::uint8_t>& key,
                                           std::uint64_t firstWindow, std::uint64_t reach,
                                           THost& host,
                                           const std::function<bool(std::uint64_t)>& place) {
  if (key.empty()) return std::nullopt;
  const std::boyer_moore_horspool_searcher searcher(key.begin(), key.end());
  // The search goes no further back than `reach` bytes before the end: size 1000 and reach 400
  // give stop 600, and a reach beyond the size searches from offset 0.
  const std::uint64_t stop = size > reach ? size - reach : 0;
  // Each window is followed by the first bytes of the one after it, so that
  // a key that spans two is seen; those were read with that window.
  std::vector<std::uint8_t> carried;
  // The span starts at firstWindow, raised to 1 so that a zero cannot stall the loop, and doubles
  // each round. firstWindow 100 reads [size-100, size), then [size-300, size-100), and so on.
  for (std::uint64_t to = size, span = std::max<std::uint64_t>(firstWindow, 1); to > stop;
       span *= 2) {
    const std::uint64_t from = std::max(to > span ? to - span : 0, stop);
    std::vector<std::uint8_t> window(static_cast<std::size_t>(to - from));
    // The window is cut to the count PeekAt returns.
    window.resize(file.PeekAt(from, window.data(), window.size()));
    window.insert(window.end(), carried.begin(), carried.end());
    std::vector<std::uint64_t> places;
    for (auto hit = std::search(window.begin(), window.end(), searcher); hit != window.end();
         hit = std::search(hit + 1, window.end(), searcher))
      if (from + static_cast<std::uint64_t>(hit - window.begin()) < to)  // else seen before
        places.push_back(from + static_cast<std::uint64_t>(hit - window.begin()));
    // Hits are tried from the highest offset down, so the accepted place nearest the end wins.
    for (auto at = places.rbegin(); at != places.rend(); ++at)
      if (place(*at)) return *at;
    // key.size()-1 bytes are enough for a key that begins in the earlier window to end in these,
    // and not enough to hold a whole key, which this window has already tested.
    carried.assign(window.begin(),
                   window.begin() + static_cast<std::ptrdiff_t>(
                                        std::min<std::size_t>(key.size() - 1, window.size())));
    to = from;
    PassEvents(host);
  }
  return std::nullopt;
}

}  // namespace morlint
