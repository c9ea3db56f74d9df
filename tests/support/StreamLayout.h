#pragma once
// Where a recording can be cut: its packs and packets (program stream), its
// 188-byte packets (transport stream), read with plain byte arithmetic and no
// code of the tool, so that the seam table's cuts do not trust what they test.

#include <cstdint>
#include <string>
#include <vector>

#include "support/SeamProducers.h"

namespace morlint {

struct TUnit {
  std::uint64_t Offset = 0;
  bool PackStart = false;  // a program stream's pack header
  bool Video = false;      // a video packet, or a pack whose first packet is video
  bool Pat = false;        // a transport stream packet of PID 0
  bool Null = false;       // a transport stream null packet
  bool KeyStart = false;   // a video packet that begins a sequence header or an SPS
};

struct TStreamLayout {
  std::uint64_t Size = 0;
  std::vector<TUnit> Units;               // in file order; empty for an elementary stream
  std::vector<std::uint64_t> GopHeaders;  // offsets of 00 00 01 B8 anywhere in the file

  // The index of the first unit at or after `offset` that `accept` takes;
  // Units.size() when there is none.
  template <class TAccept>
  std::size_t FirstAtOrAfter(std::uint64_t offset, TAccept accept) const {
    for (std::size_t i = 0; i < Units.size(); ++i)
      if (Units[i].Offset >= offset && accept(Units[i])) return i;
    return Units.size();
  }
};

TStreamLayout ReadLayout(const std::string& path, TContainer container);

}  // namespace morlint
