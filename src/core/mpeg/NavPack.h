#pragma once
// The navigation packs of a DVD title file: a pack header, the system header
// and two private-stream-2 packets, PCI and DSI. They number their own
// sector and point to the next one, so they tell whether sectors are missing.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace morlint {

constexpr std::size_t DvdSectorSize = 2048;

struct TNavPack {
  std::uint32_t Sector = 0;  // nv_pck_lbn of the DSI: the pack's sector in its title
  // The next VOBU's NAV pack, in sectors from this one (vobu_sri's next_vobu);
  // nothing where the pack names none (the cell's end, a muxer that leaves it zero).
  std::optional<std::uint32_t> NextVobu;
  // A muxer that fills neither field (zeros) numbers nothing.
  bool Numbered() const { return Sector != 0 || NextVobu.has_value(); }
};

// The NAV pack whose pack header is at `data[0]`; nothing when the bytes are none.
std::optional<TNavPack> ReadNavPack(const std::uint8_t* data, std::size_t size);

}  // namespace morlint
