#pragma once
// The bytes on either side of a candidate cut, joined as the target would
// hold them, and what is needed to read further from either part.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/io/FileIO.h"
#include "core/model/Seam.h"

namespace morlint {

struct TSeamWindow {
  TReadFile& Earlier;
  TReadFile& Later;
  TSeamCut Cut;
  std::uint64_t LaterSize = 0;
  std::vector<std::uint8_t> Bytes;  // the earlier part's tail, then the later part's head
  std::size_t Boundary = 0;         // index in Bytes of the cut
  std::uint64_t Origin = 0;         // joined offset of Bytes[0]

  std::uint64_t Joined(std::size_t index) const { return Origin + index; }
  // Reads `count` bytes at joined offset `at` (past the window, either part);
  // fewer where the part ends.
  std::vector<std::uint8_t> ReadJoined(std::uint64_t at, std::size_t count) const;
};

TSeamWindow ReadSeamWindow(TReadFile& earlier, TReadFile& later, std::uint64_t laterSize,
                           TSeamCut cut, std::size_t window);

}  // namespace morlint
