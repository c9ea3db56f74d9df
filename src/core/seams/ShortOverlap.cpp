#include "core/seams/ShortOverlap.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "core/seams/SeamProof.h"

namespace morlint {

namespace {

constexpr std::size_t Chunk = 1024 * 1024;

// True when the later part's bytes from 0 equal the earlier part's from `at`
// to its end.
bool HoldsTheRest(const TOpenFile& earlier, std::uint64_t at, std::uint64_t earlierSize,
                  const TOpenFile& later, THost& host) {
  TReadFile a(earlier), b(later);
  std::vector<std::uint8_t> x(Chunk), y(Chunk);
  for (std::uint64_t done = 0; at + done < earlierSize;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(Chunk, earlierSize - at - done));
    const std::size_t got = a.PeekAt(at + done, x.data(), want);
    if (got != want || b.PeekAt(done, y.data(), want) != want) return false;
    if (std::memcmp(x.data(), y.data(), want) != 0) return false;
    done += want;
    CheckStop(host);
  }
  return true;
}

}  // namespace

TShortOverlap FindShortOverlap(const TOpenFile& earlier, std::uint64_t from, const TOpenFile& later,
                               THost& host) {
  const std::uint64_t earlierSize = earlier.OpenedAs().Size;
  const std::uint64_t laterSize = later.OpenedAs().Size;
  TReadFile head(later);
  std::vector<std::uint8_t> key(MinProvenBytes);
  key.resize(head.PeekAt(0, key.data(), key.size()));

  if (key.size() == MinProvenBytes && from < earlierSize) {
    const std::boyer_moore_horspool_searcher searcher(key.begin(), key.end());
    TReadFile tail(earlier);
    std::vector<std::uint8_t> buffer(Chunk + key.size());
    // Each buffer keeps the last bytes of the one before, so a match that
    // spans two is seen; the earlier bytes are read once.
    std::size_t kept = 0;
    for (std::uint64_t at = from; at < earlierSize;) {
      const std::size_t got =
          tail.PeekAt(at, buffer.data() + kept,
                      static_cast<std::size_t>(std::min<std::uint64_t>(Chunk, earlierSize - at)));
      if (got == 0) break;
      const std::uint64_t base = at - kept;
      const auto begin = buffer.begin();
      const auto end = begin + static_cast<std::ptrdiff_t>(kept + got);
      for (auto hit = std::search(begin, end, searcher); hit != end;
           hit = std::search(hit + 1, end, searcher)) {
        const std::uint64_t offset = base + static_cast<std::uint64_t>(hit - begin);
        if (earlierSize - offset <= laterSize &&
            HoldsTheRest(earlier, offset, earlierSize, later, host))
          return {TShortOverlapKind::Found, earlierSize - offset};
      }
      at += got;
      const std::size_t have = kept + got;
      kept = std::min(key.size() - 1, have);
      std::memmove(buffer.data(), buffer.data() + have - kept, kept);
      CheckStop(host);
    }
  }

  // A run shorter than a proof: the later part begins with the earlier part's last bytes.
  if (const std::uint64_t run = SharedRunAtEnd(TReadFile(earlier), earlierSize, key))
    return {TShortOverlapKind::TooShort, run};
  return {};
}

std::uint64_t SharedRunAtEnd(const TReadFile& earlier, std::uint64_t earlierSize,
                             const std::vector<std::uint8_t>& key) {
  const std::size_t reach = static_cast<std::size_t>(
      std::min<std::uint64_t>({MinProvenBytes - 1, earlierSize, key.size()}));
  std::vector<std::uint8_t> ending(reach);
  ending.resize(earlier.PeekAt(earlierSize - reach, ending.data(), reach));
  for (std::size_t run = ending.size(); run >= MinSharedRun; --run)
    if (std::memcmp(ending.data() + ending.size() - run, key.data(), run) == 0) return run;
  return 0;
}

}  // namespace morlint
