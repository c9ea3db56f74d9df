#pragma once
// MPEG program streams (MPEG-1 and MPEG-2 packs, system headers, PES packets
// by their length): the payload of the video streams 0xE0..0xEF.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/mpeg/Mpeg.h"
#include "core/mpeg/VideoPayload.h"

namespace morlint {

// Bytes a header at `data[0]` (a start code) takes before what follows it:
// the pack header with its stuffing, the program end code, or a packet's
// six bytes plus its length. Nothing when the bytes are no program-stream
// header, or when `size` is too short to tell.
std::optional<std::size_t> ProgramStreamHeaderLength(const std::uint8_t* data, std::size_t size);

// The system clock reference of a pack header at `data[0]` (MPEG-1 or -2), in
// 90 kHz ticks; nothing when the bytes are no pack header.
std::optional<std::uint64_t> PackClock(const std::uint8_t* data, std::size_t size);

// A pack header's clock at full resolution and the rate it declares.
struct TPackHeader {
  std::uint64_t Clock = 0;    // 27 MHz: MPEG-2's base and extension, MPEG-1's base times 300
  std::uint32_t MuxRate = 0;  // program_mux_rate, in 50 bytes a second
  bool Extended = false;      // MPEG-2: the clock has its 27 MHz extension
};
std::optional<TPackHeader> ReadPackHeader(const std::uint8_t* data, std::size_t size);

// Where the next program-stream header begins when one ends at `at`: `at`
// itself, or past a run of zero bytes that ends in a start code (VCD pads its
// audio sectors with zeros). Nothing when the bytes there are no start code.
std::optional<std::size_t> NextProgramStreamHeader(const std::uint8_t* data, std::size_t size,
                                                   std::size_t at);

// True when a pack header at `at` is followed by at least `headers` further
// program-stream headers, each where the one before ends, within the bytes.
bool LooksLikeProgramStream(const std::uint8_t* data, std::size_t size, std::size_t at,
                            int headers = 3);

// The offset of the first pack header that begins in [from, before) and looks
// like a program stream (LooksLikeProgramStream); NoPack when none does.
constexpr std::size_t NoPack = static_cast<std::size_t>(-1);
std::size_t FindPack(const std::uint8_t* data, std::size_t size, std::size_t from = 0,
                     std::size_t before = NoPack);

class TProgramStreamPayload : public TPacketPayload {
 public:
  using TPacketPayload::TPacketPayload;

 private:
  // The next pack start code.
  bool FindFooting() override;
  bool ReadHeader() override;
  bool ReadHeaderInPlace() override;
  bool ReadHeaderInBuffer();
  bool ReadHeaderByBytes();
  bool ReadVideoPesHeader(std::size_t length);
  bool Read(std::uint8_t* out, std::size_t count);
};

}  // namespace morlint
