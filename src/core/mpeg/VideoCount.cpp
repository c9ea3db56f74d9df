#include "core/mpeg/VideoCount.h"

#include <algorithm>

#include "core/mpeg/Mpeg.h"
#include "core/mpeg/ProgramMap.h"

namespace morlint {

std::size_t VideoEsBytes(const std::uint8_t* packet, const TTsPacket& header) {
  std::size_t at = header.PayloadOffset;
  if (header.PayloadStart && at + 9 <= TsPacketSize && packet[at] == 0 && packet[at + 1] == 0 &&
      packet[at + 2] == 1)
    at = std::min<std::size_t>(TsPacketSize, at + 9 + packet[at + 8]);
  return TsPacketSize - at;
}

std::unique_ptr<TVideoCount> TVideoCount::For(TReadFile& file) {
  const TContainer container = DetectContainer(file);
  if (container == TContainer::Bare) return std::unique_ptr<TVideoCount>(new TVideoCount(0, -1));
  if (container == TContainer::ProgramStream) return nullptr;
  const std::size_t packetSize = PacketSizeOf(container);
  return std::unique_ptr<TVideoCount>(
      new TVideoCount(packetSize, ReadProgramMap(file, packetSize).Video().Pid));
}

void TVideoCount::Count(const std::uint8_t* packet) {
  const std::uint8_t* bytes = packet + (mPacketSize - TsPacketSize);
  TTsPacket header;
  if (mVideoPid >= 0 && ParseTsPacket(bytes, header) && header.Pid == mVideoPid &&
      header.HasPayload)
    mBytes += VideoEsBytes(bytes, header);
}

void TVideoCount::Feed(const std::uint8_t* data, std::size_t size) {
  if (mPacketSize == 0) {
    mBytes += size;
    return;
  }
  if (!mPartial.empty()) {
    const std::size_t take = std::min(size, mPacketSize - mPartial.size());
    mPartial.insert(mPartial.end(), data, data + take);
    data += take;
    size -= take;
    if (mPartial.size() < mPacketSize) return;
    Count(mPartial.data());
    mPartial.clear();
  }
  for (; size >= mPacketSize; data += mPacketSize, size -= mPacketSize) Count(data);
  mPartial.assign(data, data + size);
}

}  // namespace morlint
