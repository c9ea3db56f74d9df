#include "core/seams/SeamWindow.h"

#include <algorithm>

namespace morlint {

std::vector<std::uint8_t> TSeamWindow::ReadJoined(std::uint64_t at, std::size_t count) const {
  std::vector<std::uint8_t> bytes(count);
  std::size_t got = 0;
  if (at < Cut.EarlierEnd) {
    const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(count, Cut.EarlierEnd - at));
    got = Earlier.PeekAt(at, bytes.data(), part);
    if (got < part) {
      bytes.resize(got);
      return bytes;
    }
    at += got;
  }
  if (got < count) {
    const std::uint64_t from = Cut.LaterBegin + (at - Cut.EarlierEnd);
    if (from < LaterSize) got += Later.PeekAt(from, bytes.data() + got, count - got);
  }
  bytes.resize(got);
  return bytes;
}

TSeamWindow ReadSeamWindow(TReadFile& earlier, TReadFile& later, std::uint64_t laterSize,
                           TSeamCut cut, std::size_t window) {
  TSeamWindow w{earlier, later, cut, laterSize, {}, 0, 0};
  const std::size_t tail =
      static_cast<std::size_t>(std::min<std::uint64_t>(cut.EarlierEnd, window));
  const std::size_t head = static_cast<std::size_t>(
      cut.LaterBegin >= laterSize ? 0
                                  : std::min<std::uint64_t>(laterSize - cut.LaterBegin, window));
  w.Origin = cut.EarlierEnd - tail;
  w.Bytes.resize(tail + head);
  w.Boundary = earlier.PeekAt(w.Origin, w.Bytes.data(), tail);
  w.Bytes.resize(w.Boundary + later.PeekAt(cut.LaterBegin, w.Bytes.data() + w.Boundary, head));
  return w;
}

}  // namespace morlint
