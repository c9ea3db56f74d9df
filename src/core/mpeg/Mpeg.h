#pragma once
// The numbers that MPEG fixes for its video and its containers: start codes,
// packet sizes, PIDs, stream types and the clock. Each has one name here.

#include <cstddef>
#include <cstdint>

namespace morlint {

// 00 00 01 at `data`: a start code, whose value byte follows.
inline bool IsStartCode(const std::uint8_t* data) {
  return data[0] == 0 && data[1] == 0 && data[2] == 1;
}
// A start code with the value byte `value`, within the `size` bytes at `data`.
inline bool IsStartCodeOf(const std::uint8_t* data, std::size_t size, std::uint8_t value) {
  return size >= 4 && IsStartCode(data) && data[3] == value;
}

// Value bytes of start codes.
constexpr std::uint8_t SequenceHeaderCode = 0xB3;
constexpr std::uint8_t GopStartCode = 0xB8;
constexpr std::uint8_t ProgramEndCode = 0xB9;
constexpr std::uint8_t PackStartCode = 0xBA;
constexpr std::uint8_t SystemHeaderCode = 0xBB;
constexpr std::uint8_t FirstStreamId = 0xBC;   // PES packets, the program stream map first
constexpr std::uint8_t PrivateStream1 = 0xBD;  // DVD audio (AC-3, DTS, LPCM) and subpictures
constexpr std::uint8_t PrivateStream2 = 0xBF;  // DVD navigation (PCI, DSI)
constexpr std::uint8_t FirstAudioStream = 0xC0;
constexpr std::uint8_t LastAudioStream = 0xDF;
constexpr std::uint8_t FirstVideoStream = 0xE0;
constexpr std::uint8_t LastVideoStream = 0xEF;

// A GOP header: its start code, then the time code and two flags in four bytes.
constexpr std::size_t GopHeaderLength = 8;

// Transport streams.
constexpr std::uint8_t SyncByte = 0x47;
constexpr std::size_t TsPacketSize = 188;
constexpr std::size_t M2tsPacketSize = 192;  // a 4-byte prefix before each 188 bytes
constexpr int PatPid = 0;
constexpr int FirstStreamPid = 0x20;  // below: PAT, CAT and the DVB tables
constexpr int NullPid = 0x1FFF;
constexpr std::uint8_t PatTableId = 0x00;
constexpr std::uint8_t PmtTableId = 0x02;

// Stream types in a PMT.
constexpr int Mpeg1VideoType = 0x01;
constexpr int Mpeg2VideoType = 0x02;
constexpr int H264VideoType = 0x1B;
constexpr int HevcVideoType = 0x24;

// Time stamps and the system clock count 90 kHz over 33 bits; the PCR counts
// 27 MHz, 300 to a tick of them.
constexpr std::int64_t ClockRate = 90000;
constexpr std::uint64_t PtsWrap = std::uint64_t{1} << 33;
constexpr std::uint64_t PcrPerTick = 300;

}  // namespace morlint
