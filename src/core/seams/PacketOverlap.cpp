#include "core/seams/PacketOverlap.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/mpeg/Mpeg.h"
#include "core/mpeg/ProgramMap.h"
#include "core/mpeg/ProgramStream.h"
#include "core/mpeg/TransportStream.h"
#include "core/mpeg/VideoPayload.h"
#include "core/mpeg/VideoStretch.h"
#include "core/seams/ByteAgreement.h"
#include "core/seams/KeySearch.h"
#include "core/seams/OverlapCandidates.h"
#include "core/seams/SeamProof.h"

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
// that a place that differs early costs little. Each step's reads are taken
// from `budget`; the comparison ends when it runs out.
std::uint64_t Agreeing(TReadFile& earlier, std::uint64_t earlierAt, std::uint64_t earlierSize,
                       TReadFile& later, std::uint64_t laterAt, std::uint64_t& budget,
                       THost& host) {
  std::vector<std::uint8_t> x, y;
  std::uint64_t done = 0;
  for (std::size_t step = FirstAgreementStep; earlierAt + done < earlierSize && budget > 1;
       step = NextAgreementStep(step, LastStep)) {
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::uint64_t>({step, earlierSize - earlierAt - done, budget / 2}));
    budget -= 2 * want;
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

// The result for an overlap that agrees whole from `earlierAt` on: proven
// when enough of it is video.
TPacketOverlap Agreed(const TOpenFile& later, std::uint64_t earlierAt, std::uint64_t laterAt,
                      std::uint64_t bytes) {
  TPacketOverlap result;
  TOverlapCandidate& candidate = result.Candidate;
  candidate.Cut = {earlierAt + bytes, laterAt + bytes};
  candidate.LaterAt = laterAt;
  candidate.AgreeingBytes = bytes;
  candidate.VideoBytes =
      TVideoStretch(later, laterAt, laterAt + bytes).Count(laterAt, laterAt + bytes);
  result.Kind = candidate.ProvenByBytes() ? TPacketOverlapKind::Found : TPacketOverlapKind::Short;
  result.EarlierAt = earlierAt;
  result.LaterAt = laterAt;
  result.Bytes = bytes;
  result.VideoBytes = candidate.VideoBytes;
  return result;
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

  // The places found are compared reading no more bytes in all than the
  // stretch searched and the later part's as many (in a run of identical
  // bytes every place is one).
  std::uint64_t budget = 2 * std::min(reach, earlierSize);
  if (key.size() == MinProvenBytes) {
    std::optional<std::uint64_t> whole;  // the agreeing length of the place that agrees whole
    SearchFromEnd(earlier, earlierSize, key, firstWindow, reach, host, [&](std::uint64_t place) {
      const std::uint64_t agreeing =
          Agreeing(earlier, place, earlierSize, later, result.LaterAt, budget, host);
      if (place + agreeing == earlierSize) {
        result.EarlierAt = place;
        whole = agreeing;
        return true;
      }
      if (agreeing > result.Bytes)
        result = {TPacketOverlapKind::Partial, place, result.LaterAt, agreeing, 0, {}};
      return budget < 2;
    });
    if (whole) return Agreed(laterFile, result.EarlierAt, result.LaterAt, *whole);
    if (result.Kind == TPacketOverlapKind::Partial) {
      result.Candidate =
          MeasureOverlap(earlierFile, result.EarlierAt, laterFile, result.LaterAt, host);
      result.VideoBytes = result.Candidate.VideoBytes;
      return result;
    }
  }

  // An overlap shorter than the key, from one byte up: of the later part's
  // first bytes, else of those from its key on (its tables dropped).
  for (const std::uint64_t from : {std::uint64_t{0}, result.LaterAt}) {
    const std::vector<TOverlapCandidate> shorter =
        FindOverlapCandidates(earlierFile, laterFile, from, std::min(reach, firstWindow), host);
    if (!shorter.empty()) {
      const std::uint64_t overlap = shorter.front().Overlap();
      return Agreed(laterFile, earlierSize - overlap, from, overlap);
    }
    if (result.LaterAt == 0) break;
  }
  return result;
}

}  // namespace morlint
