#pragma once
// Damaged copies of one stream, as a receiver with a bad signal or a drive
// with read errors writes them: transport packets dropped or flagged with the
// error indicator and their payload changed, bits flipped in a stream's
// payload, a DVD's sectors filled with zeros by the ripper.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace morlint {

enum class TDamageKind {
  DropPackets,   // `Count` packets from the place on are missing
  FlagPacket,    // the error indicator set and the payload changed
  FlipPayload,   // bits flipped in the payload of the PID's next packet (no PES start)
  ZeroSectors,   // `Count` sectors of 2,048 bytes filled with zeros
  FlipInSector,  // bits flipped in a sector's video bytes
  BeginsLater,   // the copy begins at the place (a recording started late)
  EndsSooner,    // and ends there
};

struct TDamage {
  TDamageKind Kind = TDamageKind::DropPackets;
  double At = 0.5;  // where, as a share of the stream
  int Count = 1;
  int Pid = 0x100;  // FlipPayload: the stream hit
  int Seed = 0;     // another seed changes the bytes otherwise, as another receiver's errors
};

// A 188-byte transport stream or a program stream with the damage done, in order.
std::vector<std::uint8_t> Damaged(std::vector<std::uint8_t> bytes,
                                  const std::vector<TDamage>& damage);

}  // namespace morlint
