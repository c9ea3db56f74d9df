#include "core/seams/PacketOverlap.h"

#include <algorithm>
#include <vector>

#include "core/mpeg/Mpeg.h"
#include "core/mpeg/ProgramMap.h"
#include "core/mpeg/ProgramStream.h"
#include "core/mpeg/TransportStream.h"
#include "core/mpeg/VideoPayload.h"
#include "core/seams/ByteAgreement.h"
#include "core/seams/KeySearch.h"
#include "core/seams/SeamProof.h"
#include "core/seams/ShortOverlap.h"

namespace morlint {

namespace {

// Where the later part's first stream packet or pack is looked for.
constexpr std::size_t HeadReach = 1024 * 1024;
constexpr std::size_t LastStep = 1024 * 1024;

// The offset of the first packet of an elementary stream in the later
// part's head (a transport stream), of its first pack (a program stream), 0
// for other files.
std::uint64_t KeyStart(TReadFile& file) {
  const TContainer container = DetectContainer(file);
  if (container == TContainer::Bare) return 0;
  std::vector<std::uint8_t> head(HeadReach);
  head.resize(file.PeekAt(0, head.data(), head.size()));
  if (container == TContainer::ProgramStream) {
    const std::size_t pack = FindPack(head.data(), head.size());
    return pack == NoPack ? 0 : pack;
  }
  const std::size_t packetSize = PacketSizeOf(container);
  const std::size_t prefix = packetSize - TsPacketSize;
  const std::size_t sync = FindTsSync(head.data(), head.size(), packetSize);
  if (sync == NoSync) return 0;
  const int pmtPid = ReadProgramMap(file, packetSize).PmtPid;
  for (std::size_t at = sync - prefix; at + packetSize <= head.size(); at += packetSize) {
    TTsPacket packet;
    const std::uint8_t* bytes = head.data() + at + prefix;
    if (!ParseTsPacket(bytes, packet)) return sync - prefix;
    if (packet.Pid < FirstStreamPid || packet.Pid == NullPid || packet.Pid == pmtPid) continue;
    return at;
  }
  return sync - prefix;
}

// Bytes of the earlier part from `earlierAt` to its end that agree with the
// later part's from `laterAt`, up to the first difference; the steps grow so
// that a place that differs early costs little.
std::uint64_t Agreeing(TReadFile& earlier, std::uint64_t earlierAt, std::uint64_t earlierSize,
                       TReadFile& later, std::uint64_t laterAt, THost& host) {
  std::vector<std::uint8_t> x, y;
  std::uint64_t done = 0;
  for (std::size_t step = FirstAgreementStep; earlierAt + done < earlierSize;
       step = NextAgreementStep(step, LastStep)) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(step, earlierSize - earlierAt - done));
    x.resize(want);
    y.resize(want);
    const std::size_t a = earlier.PeekAt(earlierAt + done, x.data(), want);
    const std::size_t b = later.PeekAt(laterAt + done, y.data(), want);
    const std::size_t same = CommonPrefix(x.data(), y.data(), std::min(a, b));
    done += same;
    if (same < want) break;
    CheckStop(host);
  }
  return done;
}

}  // namespace

TPacketOverlap FindPacketOverlap(const TOpenFile& earlierFile, const TOpenFile& laterFile,
                                 std::uint64_t firstWindow, std::uint64_t reach, THost& host) {
  TReadFile earlier(earlierFile), later(laterFile);
  const std::uint64_t earlierSize = earlierFile.OpenedAs().Size;
  TPacketOverlap result;
  result.LaterAt = KeyStart(later);
  std::vector<std::uint8_t> key(MinProvenBytes);
  key.resize(later.PeekAt(result.LaterAt, key.data(), key.size()));
  if (key.size() < MinSharedRun) return result;

  if (key.size() == MinProvenBytes) {
    SearchFromEnd(earlier, earlierSize, key, firstWindow, reach, host, [&](std::uint64_t place) {
      const std::uint64_t agreeing =
          Agreeing(earlier, place, earlierSize, later, result.LaterAt, host);
      if (place + agreeing == earlierSize) {
        result = {TPacketOverlapKind::Found, place, result.LaterAt, agreeing};
        return true;
      }
      if (agreeing > result.Bytes)
        result = {TPacketOverlapKind::Partial, place, result.LaterAt, agreeing};
      return false;
    });
    if (result.Kind != TPacketOverlapKind::None) return result;
  }

  // A run shorter than a proof: the earlier part ends with the key's first bytes.
  if (const std::uint64_t run = SharedRunAtEnd(earlier, earlierSize, key))
    return {TPacketOverlapKind::TooShort, earlierSize - run, result.LaterAt, run};
  return result;
}

}  // namespace morlint
