#include "core/mpeg/VideoStretch.h"

#include <algorithm>

#include "core/mpeg/Mpeg.h"
#include "core/mpeg/ProgramMap.h"
#include "core/mpeg/TransportStream.h"
#include "core/mpeg/VideoCount.h"
#include "core/mpeg/VideoPayload.h"

namespace morlint {

TVideoStretch::TVideoStretch(const TOpenFile& file, std::uint64_t from, std::uint64_t to) {
  if (from >= to) return;
  TReadFile reader(file);
  const TContainer container = DetectContainer(reader);
  if (container == TContainer::TransportStream188 || container == TContainer::TransportStream192) {
    // The video PID from the part's tables wherever they lie, so that packets
    // before its first PAT and PMT count too.
    const std::size_t packetSize = PacketSizeOf(container);
    const std::size_t prefix = packetSize - TsPacketSize;
    const int videoPid = ReadProgramMap(reader, packetSize).Video().Pid;
    if (videoPid < 0) return;
    std::vector<std::uint8_t> buffer(TReadFile::DefaultBufferSize / packetSize * packetSize);
    // The sync is found over the packets after the stretch too, however short it is.
    std::size_t got = reader.PeekAt(from, buffer.data(), buffer.size());
    const std::size_t sync = FindTsSync(buffer.data(), got, packetSize);
    if (sync == NoSync) return;
    for (std::uint64_t at = from + sync - std::min(sync, prefix); at + packetSize <= to;) {
      got = reader.PeekAt(at, buffer.data(),
                          static_cast<std::size_t>(std::min<std::uint64_t>(
                              buffer.size(), (to - at) / packetSize * packetSize)));
      if (got < packetSize) break;
      for (std::size_t k = 0; k + packetSize <= got; k += packetSize) {
        const std::uint8_t* packet = buffer.data() + k + prefix;
        TTsPacket header;
        if (ParseTsPacket(packet, header) && header.Pid == videoPid && header.HasPayload) {
          const std::size_t es = VideoEsBytes(packet, header);
          const std::uint64_t end = at + k + packetSize;
          Add(end - es, end);
        }
      }
      at += got / packetSize * packetSize;
    }
    return;
  }
  const std::unique_ptr<TVideoPayload> payload = OpenVideoPayload(reader, container);
  payload->Seek(from);
  TPayloadRun run;
  while (payload->Next(run) && run.Offset < to)
    Add(std::max(run.Offset, from), std::min<std::uint64_t>(run.Offset + run.Size, to));
}

void TVideoStretch::Add(std::uint64_t begin, std::uint64_t end) {
  if (begin >= end) return;
  const std::uint64_t before =
      mBegins.empty() ? 0 : mBefore.back() + (mEnds.back() - mBegins.back());
  if (!mEnds.empty() && mEnds.back() == begin) {
    mEnds.back() = end;
    return;
  }
  mBegins.push_back(begin);
  mEnds.push_back(end);
  mBefore.push_back(before);
}

std::uint64_t TVideoStretch::Count(std::uint64_t from, std::uint64_t to) const {
  // The video bytes before `offset` in the stretch.
  const auto upTo = [&](std::uint64_t offset) -> std::uint64_t {
    const auto after = std::upper_bound(mBegins.begin(), mBegins.end(), offset);
    if (after == mBegins.begin()) return 0;
    const std::size_t k = static_cast<std::size_t>(after - mBegins.begin()) - 1;
    return mBefore[k] + (std::min(offset, mEnds[k]) - mBegins[k]);
  };
  return to > from ? upTo(to) - upTo(from) : 0;
}

}  // namespace morlint
