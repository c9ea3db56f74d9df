#include "core/seams/KeySearch.h"

#include <algorithm>
#include <cstring>

#include "core/io/BackWindows.h"

namespace morlint {

namespace {

// A few bytes of the key are looked for first (glibc's memmem runs near the
// speed of a read over a short key, several times a byte-skip search over a
// long one), and each place found is compared whole.
constexpr std::size_t AnchorSize = 16;
constexpr std::size_t ChunkSize = 1024 * 1024;

// The stretch of the key with the most different byte values: stuffing and
// zeros repeat all over a stream.
std::size_t AnchorOffset(const std::vector<std::uint8_t>& key, std::size_t size) {
  std::size_t best = 0, bestCount = 0;
  for (std::size_t at = 0; at + size <= key.size(); ++at) {
    bool seen[256] = {};
    std::size_t count = 0;
    for (std::size_t i = at; i < at + size; ++i)
      if (!seen[key[i]]) {
        seen[key[i]] = true;
        ++count;
      }
    if (count > bestCount) {
      best = at;
      bestCount = count;
    }
  }
  return best;
}

}  // namespace

std::optional<std::uint64_t> SearchFromEnd(TReadFile& file, std::uint64_t size,
                                           const std::vector<std::uint8_t>& key,
                                           std::uint64_t firstWindow, std::uint64_t reach,
                                           THost& host,
                                           const std::function<bool(std::uint64_t)>& place,
                                           const TStretchRead& read) {
  if (key.empty()) return std::nullopt;
  const std::uint64_t stop = size > reach ? size - reach : 0;
  const std::size_t anchorSize = std::min(AnchorSize, key.size());
  const std::size_t anchorAt = AnchorOffset(key, anchorSize);
  const std::size_t carry = key.size() - 1;
  // Each window is read a chunk at a time from its end back, into one buffer
  // that is never cleared (a window of tens of MB, read whole, cost more in
  // page faults than in reading). Behind each chunk come the first bytes of
  // the chunk after it, read with that one, so that a key spanning two is seen.
  const std::size_t chunkSize = std::max(ChunkSize, 2 * key.size());
  std::vector<std::uint8_t> buffer(chunkSize + carry);
  std::size_t carried = 0;
  const std::uint8_t* anchor = key.data() + anchorAt;
  for (TBackWindows windows(size, std::max<std::uint64_t>(firstWindow, 1), stop); windows.More();) {
    const auto [from, to] = windows.Next();
    for (std::uint64_t chunkTo = to; chunkTo > from;) {
      const std::uint64_t chunkFrom = std::max(chunkTo > chunkSize ? chunkTo - chunkSize : 0, from);
      const std::size_t length = static_cast<std::size_t>(chunkTo - chunkFrom);
      std::uint8_t* chunk = buffer.data();
      // The carried bytes move from the front to behind this chunk.
      std::memmove(chunk + length, chunk, carried);
      const std::size_t got = file.PeekAt(chunkFrom, chunk, length);
      if (got < length) std::memmove(chunk + got, chunk + length, carried);
      if (read && got > 0) read(chunkFrom, chunk, got);
      const std::uint8_t* end = chunk + got + carried;
      std::vector<std::uint64_t> places;
      for (const std::uint8_t* at = chunk + anchorAt; at + anchorSize <= end; ++at) {
        at = static_cast<const std::uint8_t*>(
            ::memmem(at, static_cast<std::size_t>(end - at), anchor, anchorSize));
        if (!at) break;
        const std::uint8_t* start = at - anchorAt;
        if (start + key.size() > end || std::memcmp(start, key.data(), key.size()) != 0) continue;
        if (chunkFrom + static_cast<std::uint64_t>(start - chunk) < chunkTo)  // else seen before
          places.push_back(chunkFrom + static_cast<std::uint64_t>(start - chunk));
      }
      for (auto at = places.rbegin(); at != places.rend(); ++at)
        if (place(*at)) return *at;
      carried = std::min(carry, got + carried);
      chunkTo = chunkFrom;
    }
    CheckStop(host);
  }
  return std::nullopt;
}

}  // namespace morlint
