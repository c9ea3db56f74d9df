#include "core/seams/RecorderCopies.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "core/mpeg/Mpeg.h"
#include "core/mpeg/ProgramMap.h"
#include "core/mpeg/TransportStream.h"
#include "core/mpeg/VideoPayload.h"
#include "core/seams/KeySearch.h"
#include "core/seams/SeamProof.h"

namespace morlint {

namespace {

constexpr std::size_t PayloadBytes = TsPacketSize - 4;

// Packets read in order from the read buffer, which is filled a buffer at a time.
class TPacketReader {
 public:
  TPacketReader(TReadFile& file, std::size_t packetSize) : mFile(file), mPacketSize(packetSize) {}
  // The packet (its 188 bytes, after a prefix) at `at`; nullptr at the end of
  // the file or where no packet begins.
  const std::uint8_t* At(std::uint64_t at) {
    const bool buffered =
        at >= mFile.Position() && at + mPacketSize <= mFile.Position() + mFile.Available();
    if (!buffered) mFile.Fetch(at, TReadFile::DefaultBufferSize);
    if (mFile.Fetch(at, mPacketSize) < mPacketSize) return nullptr;
    const std::uint8_t* packet = mFile.Data() + (mPacketSize - TsPacketSize);
    return packet[0] == SyncByte ? packet : nullptr;
  }

 private:
  TReadFile& mFile;
  std::size_t mPacketSize;
};

int PidOf(const std::uint8_t* packet) { return (packet[1] & 0x1F) << 8 | packet[2]; }

// The adaptation field's random access indicator: a decoder can begin here.
bool RandomAccess(const std::uint8_t* packet) {
  return (packet[3] & 0x20) && packet[4] > 0 && (packet[5] & 0x40);
}

// A place to switch from the earlier part to the later one.
struct TSwitch {
  std::uint64_t EarlierAt = 0;        // the earlier part is copied up to here
  std::uint64_t LaterAt = 0;          // the later part from here
  std::vector<std::uint64_t> Tables;  // its PAT and PMT packets, copied first
};

// The earlier part's PID for each of the later part's streams that both carry,
// paired by stream type and order.
std::map<int, int> PairStreams(const TProgramMap& earlier, const TProgramMap& later) {
  std::map<int, int> pairs;
  std::map<int, int> seenLater;  // streams of a type so far
  for (const TStreamInfo& stream : later.Streams) {
    const int nth = seenLater[stream.StreamType]++;
    int seenEarlier = 0;
    for (const TStreamInfo& candidate : earlier.Streams)
      if (candidate.StreamType == stream.StreamType && seenEarlier++ == nth) {
        const bool table = stream.Pid < FirstStreamPid || candidate.Pid < FirstStreamPid;
        if (!table && stream.Pid != NullPid && candidate.Pid != NullPid)
          pairs[stream.Pid] = candidate.Pid;
        break;
      }
  }
  return pairs;
}

// Two packets of the same stream agree in all but their PID and continuity counter.
bool SamePacket(const std::uint8_t* a, const std::uint8_t* b) {
  return (a[1] & 0xE0) == (b[1] & 0xE0) && (a[3] & 0xF0) == (b[3] & 0xF0) &&
         std::memcmp(a + 4, b + 4, PayloadBytes) == 0;
}

}  // namespace

TSharedStreams ReadSharedStreams(const TOpenFile& earlierFile, const TOpenFile& laterFile) {
  TReadFile earlier(earlierFile), later(laterFile);
  TSharedStreams shared;
  const TContainer container = DetectContainer(later);
  if (container != DetectContainer(earlier) ||
      (container != TContainer::TransportStream188 && container != TContainer::TransportStream192))
    return shared;
  shared.PacketSize = PacketSizeOf(container);
  shared.Earlier = ReadProgramMap(earlier, shared.PacketSize);
  shared.Later = ReadProgramMap(later, shared.PacketSize);
  shared.Pairs = PairStreams(shared.Earlier, shared.Later);
  for (const auto& [laterPid, earlierPid] : shared.Pairs) {
    shared.EarlierPids.push_back(earlierPid);
    shared.SamePids = shared.SamePids && laterPid == earlierPid;
  }
  return shared;
}

TRecorderOverlap FindRecorderOverlap(const TSharedStreams& shared, const TOpenFile& earlierFile,
                                     const TOpenFile& laterFile, std::uint64_t firstWindow,
                                     std::uint64_t reach, THost& host) {
  if (shared.Pairs.empty()) return {};
  TReadFile earlier(earlierFile), later(laterFile);
  const std::size_t packetSize = shared.PacketSize;
  const std::size_t prefix = packetSize - TsPacketSize;
  const TProgramMap& laterMap = shared.Later;
  const std::map<int, int>& pairs = shared.Pairs;
  const std::vector<int>& earlierPids = shared.EarlierPids;
  const bool samePids = shared.SamePids;
  const auto earlierShared = [&](const std::uint8_t* packet) {
    return std::find(earlierPids.begin(), earlierPids.end(), PidOf(packet)) != earlierPids.end();
  };

  // The later part's first packet of a shared stream is the key.
  TPacketReader laterPackets(later, packetSize), earlierPackets(earlier, packetSize);
  std::uint64_t laterFirst = laterMap.FirstPacket;
  const std::uint8_t* first = nullptr;
  for (; (first = laterPackets.At(laterFirst)) && !pairs.count(PidOf(first));
       laterFirst += packetSize) {
  }
  if (!first) return {};
  const std::vector<std::uint8_t> key(first + 4, first + TsPacketSize);
  const int firstPid = PidOf(first);

  const std::uint64_t earlierSize = earlierFile.OpenedAs().Size;
  std::vector<int> laterVideo;
  for (const TStreamInfo& stream : laterMap.Streams)
    if (IsVideoStreamType(stream.StreamType)) laterVideo.push_back(stream.Pid);

  TRecorderOverlap result;
  // Where the switch to the later part's own PIDs is made: best at a picture
  // a decoder can begin with, just after the later part's PAT and PMT; else
  // from its first PAT on.
  std::optional<TSwitch> atKeyframe, afterPat;
  std::map<int, int> laterPidOf;  // the earlier part's PID -> the later part's
  for (const auto& [laterPid, earlierPid] : pairs) laterPidOf[earlierPid] = laterPid;
  // Where the PIDs are the same: the first packet that both hold after the
  // last one the earlier part holds alone.
  std::optional<TSwitch> atShared;
  const auto agrees = [&](std::uint64_t hit) {
    if (hit < 4 + prefix) return false;
    const std::uint64_t earlierAt = hit - 4 - prefix;
    const std::uint8_t* packet = earlierPackets.At(earlierAt);
    if (!packet || PidOf(packet) != pairs.at(firstPid)) return false;
    std::uint64_t x = earlierAt, y = laterFirst, count = 0;
    // The tables of the later part's head count where they come before its first packet.
    const auto before = [&](const std::optional<std::uint64_t>& at) {
      return at && *at < laterFirst ? at : std::nullopt;
    };
    std::optional<std::uint64_t> pat = before(laterMap.WholePat), pmt = before(laterMap.WholePmt);
    atKeyframe.reset();
    afterPat.reset();
    atShared.reset();
    if (before(laterMap.FirstPat)) afterPat = TSwitch{0, *laterMap.FirstPat, {}};
    // A recorder may begin each stream later than the other did (at a picture
    // a decoder can start with): till then the earlier part's packets of that
    // stream are its own, and no switch is made before them.
    std::vector<int> begun = {firstPid};
    while (true) {
      const std::uint8_t* a = earlierPackets.At(x);
      while (a && !earlierShared(a)) a = earlierPackets.At(x += packetSize);
      if (!a) break;  // the earlier part ends: the overlap agreed
      const std::uint8_t* b = laterPackets.At(y);
      for (; b && !pairs.count(PidOf(b)); b = laterPackets.At(y += packetSize)) {
        const bool table = PidOf(b) == PatPid || PidOf(b) == laterMap.PmtPid;
        if (!table || !(b[1] & 0x40)) continue;
        if (!afterPat && PidOf(b) == PatPid) afterPat = TSwitch{0, y, {}};
        (PidOf(b) == PatPid ? pat : pmt) =
            HoldsWholeSection(b) ? std::optional<std::uint64_t>(y) : std::nullopt;
      }
      const int stream = laterPidOf.at(PidOf(a));
      const bool same = b && PidOf(b) == stream && SamePacket(a, b);
      if (std::find(begun.begin(), begun.end(), stream) == begun.end()) {
        if (!same) {
          atKeyframe.reset();
          afterPat.reset();
          atShared.reset();
          x += packetSize;
          continue;
        }
        begun.push_back(stream);
      } else if (!same) {
        return false;
      }
      if (afterPat && afterPat->EarlierAt == 0) afterPat->EarlierAt = x;
      if (!atShared) atShared = TSwitch{x, y, {}};
      const bool video =
          std::find(laterVideo.begin(), laterVideo.end(), PidOf(b)) != laterVideo.end();
      if (!atKeyframe && video && pat && pmt && (b[1] & 0x40) && RandomAccess(b))
        atKeyframe = TSwitch{x, y, {*pat, *pmt}};
      ++count;
      x += packetSize;
      y += packetSize;
      if (count % 4096 == 0) CheckStop(host);
    }
    // A part cut inside a packet ends with less than one; that rest is not copied.
    if (x + packetSize <= earlierSize || count * PayloadBytes < MinProvenBytes || !atShared)
      return false;
    result = {true, count, atShared->EarlierAt, atShared->LaterAt, {}};
    return true;
  };
  if (!SearchFromEnd(earlier, earlierSize, key, firstWindow, reach, host, agrees)) return {};
  if (result.EarlierEnd == 0) return {};  // the later part holds all of the earlier
  if (samePids) return result;
  // The switch to the later part's PIDs comes with its own PAT and PMT.
  if (atKeyframe) {
    result.EarlierEnd = atKeyframe->EarlierAt;
    result.LaterFirst = atKeyframe->LaterAt;
    for (std::uint64_t table : atKeyframe->Tables)
      result.LaterTables.emplace_back(table, table + packetSize - 1);
  } else if (afterPat && afterPat->EarlierAt > 0) {
    result.EarlierEnd = afterPat->EarlierAt;
    result.LaterFirst = afterPat->LaterAt;
  } else {
    return result;  // no table of its own in the overlap: its next PMT follows soon
  }
  result.FromOwnTables = true;
  return result;
}

}  // namespace morlint
