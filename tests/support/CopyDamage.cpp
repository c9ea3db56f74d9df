#include "support/CopyDamage.h"

#include <algorithm>
#include <stdexcept>

namespace morlint {

namespace {

constexpr std::size_t Packet = 188;
constexpr std::size_t Sector = 2048;

int PidAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return (bytes[at + 1] & 0x1F) << 8 | bytes[at + 2];
}

// The bytes from `from` on changed: payload made garbage of a kind no
// decoder takes quietly.
void Scramble(std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t count, int seed) {
  for (std::size_t i = 0; i < count; ++i)
    bytes[from + i] ^= static_cast<std::uint8_t>(0x5A + 37 * seed + i);
}

// The next packet of the PID from `at` on with payload only and no PES start.
std::size_t PlainPacketOf(const std::vector<std::uint8_t>& bytes, std::size_t at, int pid) {
  for (; at + Packet <= bytes.size(); at += Packet)
    if (PidAt(bytes, at) == pid && !(bytes[at + 1] & 0x40) && (bytes[at + 3] & 0x30) == 0x10)
      return at;
  throw std::runtime_error("no packet of that PID to damage");
}

// The next sector from `at` on whose payload is video (a pack, then a PES of 0xE0).
std::size_t VideoSector(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  for (; at + Sector <= bytes.size(); at += Sector) {
    const std::size_t pes = at + 14 + (bytes[at + 13] & 7);
    if (bytes[pes] == 0 && bytes[pes + 1] == 0 && bytes[pes + 2] == 1 && bytes[pes + 3] == 0xE0)
      return at;
  }
  throw std::runtime_error("no video sector to damage");
}

}  // namespace

std::vector<std::uint8_t> Damaged(std::vector<std::uint8_t> bytes,
                                  const std::vector<TDamage>& damage) {
  for (const TDamage& d : damage) {
    const bool sectors = d.Kind == TDamageKind::ZeroSectors || d.Kind == TDamageKind::FlipInSector;
    const std::size_t unit = sectors ? Sector : Packet;
    const std::size_t at = static_cast<std::size_t>(d.At * double(bytes.size() / unit)) * unit;
    const std::size_t count = static_cast<std::size_t>(d.Count);
    switch (d.Kind) {
      case TDamageKind::DropPackets:
        bytes.erase(bytes.begin() + std::ptrdiff_t(at),
                    bytes.begin() + std::ptrdiff_t(at + count * Packet));
        break;
      case TDamageKind::FlagPacket:
        for (std::size_t p = at; p < at + count * Packet; p += Packet) {
          bytes[p + 1] |= 0x80;
          Scramble(bytes, p + 100, 60, d.Seed);
        }
        break;
      case TDamageKind::FlipPayload:
        Scramble(bytes, PlainPacketOf(bytes, at, d.Pid) + 20, 120, d.Seed);
        break;
      case TDamageKind::ZeroSectors:
        std::fill(bytes.begin() + std::ptrdiff_t(at),
                  bytes.begin() + std::ptrdiff_t(at + count * Sector), 0);
        break;
      case TDamageKind::BeginsLater:
        bytes.erase(bytes.begin(), bytes.begin() + std::ptrdiff_t(at));
        break;
      case TDamageKind::EndsSooner:
        bytes.resize(at);
        break;
      case TDamageKind::FlipInSector:
        Scramble(bytes, VideoSector(bytes, at) + 600, 400, d.Seed);
        break;
    }
  }
  return bytes;
}

}  // namespace morlint
