/*
 * Gathers the evidence for one stretch where the copies differ, one copy at a time. For each copy,
 * GatherEvidence records the units its checks flagged in the stretch. It then reads a window of
 * bytes around the stretch with ReadWindow and counts the decoding failures there with FailingAt.
 * If a video stream was not decoded from before the stretch, the window is read again reaching
 * four times further back. SameBytes compares the stretch's bytes with earlier copies' windows, so
 * copies holding identical bytes are grouped.
 */
#include "core/seams/DamageMap.h"

#include <algorithm>
#include <cstring>

#include "core/decode/StreamDecoder.h"
#include "core/mpeg/StreamDemux.h"

namespace morlint {

namespace {

struct TWindow {
  std::uint64_t From = 0;  // file offset of Bytes[0]
  std::vector<std::uint8_t> Bytes;
  std::uint64_t PlaceBegin = 0, PlaceEnd = 0;  // the stretch's bytes, as file offsets
};

// The window begins a whole number of units before the stretch, so it stays on unit boundaries.
// For example, 524,288 bytes before with 188-byte units gives 2,788 units. The count is capped at
// the stretch's first unit, so the window never begins before the copy's first unit. A short read
// shrinks Bytes.
TWindow ReadWindow(const TCopyAlignment& alignment, std::size_t copy, const TCopyStretch& stretch,
                   const TOpenFile& file, std::uint64_t before) {
  TWindow window;
  const std::uint64_t unit = alignment.Layout.Size;
  window.PlaceBegin = alignment.Offset(copy, stretch.Begin[copy]);
  window.PlaceEnd = alignment.Offset(copy, stretch.End[copy]);
  const std::uint64_t base = alignment.Base[copy];
  const std::uint64_t back =
      std::min(before / unit, stretch.Begin[copy]);  // whole units before the place
  window.From = base + (stretch.Begin[copy] - back) * unit;
  const std::uint64_t to = std::min(window.PlaceEnd + DecodeAfter, file.OpenedAs().Size);
  window.Bytes.resize(to - window.From);
  TReadFile reader(file, 4096);
  window.Bytes.resize(reader.PeekAt(window.From, window.Bytes.data(), window.Bytes.size()));
  return window;
}

struct TFailing {
  std::uint64_t Count = 0;
  // Starts true so that a window holding no video stream never asks for a wider one.
  bool Judged = true;  // every video stream was judged from before the place
};

// Pictures and audio frames failing to decode whose access units hold bytes
// of the place (for a place a copy holds no bytes of, the access unit across it).
TFailing FailingAt(const TWindow& window, TContainer container,
                   const std::vector<TStreamInfo>& program) {
  TFailing failing;
  const std::uint64_t windowEnd = window.From + window.Bytes.size();
  for (const TDemuxedStream& stream :
       DemuxStreams(window.Bytes.data(), window.Bytes.size(), window.From, container, program)) {
    const TStreamDecoding decoded = DecodeStream(stream, true);
    if (IsVideoCodec(stream.Codec)) {
      // A video stream that decodes no frame leaves first at UINT64_MAX, which counts as not
      // judged.
      std::uint64_t first = UINT64_MAX;
      for (const TDecodedFrame& frame : decoded.Frames) first = std::min(first, frame.Offset);
      failing.Judged = failing.Judged && first <= window.PlaceBegin;
    }
    // Each error is charged to the access unit starting at or before it, which ends at the next
    // start or at the window's end. It counts if that span touches the place, including an access
    // unit spanning a place this copy holds no bytes of.
    std::vector<std::uint64_t> starts = decoded.AccessUnitOffsets;
    std::sort(starts.begin(), starts.end());
    for (const std::uint64_t origin : decoded.ErrorOffsets) {
      const auto next = std::upper_bound(starts.begin(), starts.end(), origin);
      const std::uint64_t end = next == starts.end() ? windowEnd : *next;
      if (origin <= window.PlaceEnd && end > window.PlaceBegin) ++failing.Count;
    }
  }
  return failing;
}

// Unequal place sizes, or a window cut short before the place ends, count as different.
bool SameBytes(const TWindow& a, const TWindow& b) {
  const std::uint64_t size = a.PlaceEnd - a.PlaceBegin;
  if (size != b.PlaceEnd - b.PlaceBegin) return false;
  if (a.PlaceBegin + size > a.From + a.Bytes.size() ||
      b.PlaceBegin + size > b.From + b.Bytes.size())
    return false;
  return std::memcmp(a.Bytes.data() + (a.PlaceBegin - a.From),
                     b.Bytes.data() + (b.PlaceBegin - b.From), size) == 0;
}

}  // namespace

TStretchEvidence GatherEvidence(const TCopyAlignment& alignment, const TCopyStretch& stretch,
                                const std::vector<const TOpenFile*>& copies,
                                const TCopyStreams& streams) {
  TStretchEvidence evidence;
  std::vector<TWindow> windows;
  for (std::size_t k = 0; k < copies.size(); ++k) {
    evidence.Flagged.push_back(alignment.Checks[k].FaultsWithin(stretch.Begin[k], stretch.End[k]));
    const std::vector<TStreamInfo> none;
    const std::vector<TStreamInfo>& program =
        k < streams.Programs.size() ? streams.Programs[k] : none;
    // From a little before the place, and further back until the decoder
    // can begin before it (a random-access point).
    TFailing failing;
    // The back reach grows as 512 KiB, 2 MiB, 8 MiB and then stops, so a copy is read at most
    // three times.
    for (std::uint64_t before = DecodeBefore;; before *= 4) {
      // A retry replaces this copy's previous window, keeping windows indexed by copy.
      if (windows.size() > k) windows.pop_back();
      windows.push_back(ReadWindow(alignment, k, stretch, *copies[k], before));
      evidence.BytesRead += windows.back().Bytes.size();
      failing = FailingAt(windows.back(), streams.Container, program);
      // The window already begins at the copy's first unit, so reading further back cannot help.
      const bool atHead = windows.back().From <= alignment.Base[k];
      if (failing.Judged || atHead || before >= MaxDecodeBefore) break;
    }
    evidence.Failing.push_back(failing.Count);
    std::size_t same = k;
    for (std::size_t j = 0; j < k && same == k; ++j)
      if (SameBytes(windows[j], windows[k])) same = evidence.SameAs[j];
    evidence.SameAs.push_back(same);
  }
  return evidence;
}

}  // namespace morlint
