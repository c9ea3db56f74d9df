#pragma once
// MPEG transport streams of 188-byte packets, or of 192 with a 4-byte prefix
// (M2TS, camcorders' .MTS): sync, PID, payload start, continuity counter, the
// adaptation field, PAT and PMT for the video PID and its stream type.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/mpeg/Mpeg.h"
#include "core/mpeg/VideoPayload.h"

namespace morlint {

// One packet's header fields.
struct TTsPacket {
  int Pid = 0;
  bool PayloadStart = false;
  int Continuity = 0;
  bool HasAdaptation = false;
  bool HasPayload = false;
  bool Discontinuity = false;  // the adaptation field's indicator
  bool HasPcr = false;
  std::uint64_t Pcr = 0;                     // in 27 MHz ticks
  std::size_t PayloadOffset = TsPacketSize;  // within the 188 bytes
};

// Reads the header of a 188-byte packet; false when it is none (no sync byte,
// an adaptation field longer than the packet).
bool ParseTsPacket(const std::uint8_t* packet, TTsPacket& out);

// The offset of the first packet's sync byte within `data` when `size` holds
// four packets of `packetSize` (188 or 192) with their sync bytes in place.
std::size_t FindTsSync(const std::uint8_t* data, std::size_t size, std::size_t packetSize);
constexpr std::size_t NoSync = static_cast<std::size_t>(-1);

// The stream types that carry video: MPEG-1 and -2, H.264, HEVC.
bool IsVideoStreamType(int streamType);
// MPEG-1 and -2 video; H.264 and HEVC have no GOP headers.
bool CarriesGopHeaders(int streamType);

// PSI sections of one PID gathered over packets: PAT and PMT.
class TSectionReader {
 public:
  // The payload of one packet of the PID; true once a whole section is there.
  bool Add(const std::uint8_t* payload, std::size_t size, bool start);
  const std::vector<std::uint8_t>& Section() const { return mSection; }

 private:
  std::vector<std::uint8_t> mSection;
  bool mComplete = false;
};

// The PMT's PID of the first program in a PAT section; -1 when none.
int PmtPidOf(const std::vector<std::uint8_t>& pat);
// The PID and stream type of an elementary stream in a PMT section.
struct TStreamInfo {
  int Pid = -1;
  int StreamType = 0;
};
// Every elementary stream of a PMT section, in its order; empty when the
// section is no PMT.
std::vector<TStreamInfo> StreamsOf(const std::vector<std::uint8_t>& pmt);
// The first video stream of a PMT section.
TStreamInfo VideoStreamOf(const std::vector<std::uint8_t>& pmt);

class TTransportStreamPayload : public TPacketPayload {
 public:
  TTransportStreamPayload(TReadFile& file, std::size_t packetSize)
      : TPacketPayload(file), mPacketSize(packetSize) {}
  void Seek(std::uint64_t offset) override;
  // The PMT's PID and the video stream as a later table names them, so that
  // the video packets before the part's first PAT and PMT are read too.
  void KnowTables(int pmtPid, const TStreamInfo& video) {
    mPmtPid = pmtPid;
    mVideo = video;
  }

  const TStreamInfo& Video() const { return mVideo; }

 private:
  // The next position with sync bytes a packet apart.
  bool FindFooting() override;
  // One packet's header and what the payload of a table or a PES header
  // needs; sets what of the rest is video.
  bool ReadHeader() override;
  bool ReadHeaderInPlace() override;
  bool ReadPacketHeader(const std::uint8_t* data, std::size_t size);
  // The video packets without a payload start or an adaptation field, whose
  // headers ReadPacketHeader would read to the same end: 184 video bytes each.
  TPayloadRun PassOverPackets(std::size_t clear) override;
  void Advance(std::size_t count);

  std::size_t mPacketSize;
  int mPmtPid = -1;
  TStreamInfo mVideo;
  TSectionReader mPat, mPmt;
  std::size_t mPesHeaderLeft = 0;         // of the video's PES header, in later packets
  std::vector<std::uint8_t> mPacketCopy;  // a packet that straddles the read buffer's end
};

}  // namespace morlint
