#include "core/mpeg/NavPack.h"

#include "core/mpeg/Mpeg.h"
#include "core/mpeg/ProgramStream.h"

namespace morlint {

namespace {

constexpr std::uint8_t PciSubstream = 0x00;
constexpr std::uint8_t DsiSubstream = 0x01;
// Within the DSI, after its substream byte: dsi_gi's nv_pck_lbn, and vobu_sri's
// next_vobu (after dsi_gi, sml_pbi and sml_agli, and next_video with 19 fwda).
constexpr std::size_t DsiSectorAt = 4;
constexpr std::size_t DsiNextVobuAt = 32 + 148 + 54 + 4 + 19 * 4;
constexpr std::uint32_t VobuExists = 0x80000000u;
constexpr std::uint32_t OffsetBits = 0x3FFFFFFFu;
constexpr std::uint32_t EndOfCell = 0x3FFFFFFFu;

std::uint32_t Word(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The private-stream-2 packet at `at` with its substream byte; its data's
// offset, or nothing.
std::optional<std::size_t> Substream(const std::uint8_t* data, std::size_t size, std::size_t at,
                                     std::uint8_t substream, std::size_t& next) {
  if (at + 7 > size || !IsStartCodeOf(data + at, size - at, PrivateStream2)) return std::nullopt;
  const std::size_t length = std::size_t{data[at + 4]} << 8 | data[at + 5];
  if (data[at + 6] != substream || at + 6 + length > size) return std::nullopt;
  next = at + 6 + length;
  return at + 7;
}

}  // namespace

std::optional<TNavPack> ReadNavPack(const std::uint8_t* data, std::size_t size) {
  if (size > DvdSectorSize) size = DvdSectorSize;
  const std::optional<std::size_t> pack = ProgramStreamHeaderLength(data, size);
  if (!pack || !IsStartCodeOf(data, size, PackStartCode)) return std::nullopt;
  // A header's length may claim more than the sector holds.
  std::size_t at = *pack;
  if (at > size || !IsStartCodeOf(data + at, size - at, SystemHeaderCode)) return std::nullopt;
  const std::optional<std::size_t> system = ProgramStreamHeaderLength(data + at, size - at);
  if (!system || *system > size - at) return std::nullopt;
  at += *system;
  std::size_t next = 0;
  if (!Substream(data, size, at, PciSubstream, next)) return std::nullopt;
  const std::optional<std::size_t> dsi = Substream(data, size, next, DsiSubstream, next);
  if (!dsi || *dsi + DsiNextVobuAt + 4 > size) return std::nullopt;
  TNavPack nav;
  nav.Sector = Word(data + *dsi + DsiSectorAt);
  const std::uint32_t nextVobu = Word(data + *dsi + DsiNextVobuAt);
  if ((nextVobu & VobuExists) != 0 && (nextVobu & OffsetBits) != EndOfCell &&
      (nextVobu & OffsetBits) != 0)
    nav.NextVobu = nextVobu & OffsetBits;
  return nav;
}

}  // namespace morlint
