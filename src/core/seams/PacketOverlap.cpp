#include "core/seams/PacketOverlap.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "core/mpeg/Mpeg.h"
#include "core/mpeg/ProgramMap.h"
#include "core/mpeg/ProgramStream.h"
#include "core/mpeg/TransportStream.h"
#include "core/mpeg/VideoCount.h"
#include "core/mpeg/VideoPayload.h"
#include "core/mpeg/VideoStretch.h"
#include "core/seams/ByteAgreement.h"
#include "core/seams/KeySearch.h"
#include "core/seams/OverlapCandidates.h"
#include "core/seams/RunDigest.h"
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

// A stretch of the earlier part that the key search read, by its digest.
struct TSeenStretch {
  std::uint64_t From = 0;
  std::size_t Size = 0;
  TRunDigest Digest;
};

// Compares the earlier part from a place to its end with the later part from
// `laterAt`, up to the first difference. The earlier bytes the key search
// read are not read again: the later part's bytes are held to their digests
// (`seen`, from the end back), and only a stretch that differs is read from
// both to find where. Near the place the steps start small and grow, so that
// a place that differs early costs little. Each step's reads are taken from
// `budget`; the comparison ends when it runs out. The later bytes that agree
// go to `video` when it counts them.
class TTailComparison {
 public:
  TTailComparison(TReadFile& earlier, std::uint64_t earlierSize, TReadFile& later,
                  std::uint64_t laterAt, const std::vector<TSeenStretch>& seen,
                  std::uint64_t& budget, TVideoCount* video, THost& host)
      : mEarlier(earlier),
        mEarlierSize(earlierSize),
        mLater(later),
        mLaterAt(laterAt),
        mSeen(seen),
        mBudget(budget),
        mVideo(video),
        mHost(host) {}

  // The agreeing bytes from `place` on.
  std::uint64_t From(std::uint64_t place) {
    if (mVideo) mVideo->Restart();
    mPlace = place;
    // The stretch that holds the place is compared directly, in growing steps.
    std::size_t k = mSeen.size();
    while (k > 0 && !(mSeen[k - 1].From <= place && place < mSeen[k - 1].From + mSeen[k - 1].Size))
      --k;
    if (k == 0) return Directly(0, mEarlierSize - place);
    const std::uint64_t stretchEnd = mSeen[k - 1].From + mSeen[k - 1].Size;
    std::uint64_t done = Directly(0, stretchEnd - place);
    if (place + done < stretchEnd) return done;
    // The stretches after it, one by one towards the end, by their digests.
    for (--k; k > 0 && place + done < mEarlierSize && mBudget > 0; --k) {
      const TSeenStretch& stretch = mSeen[k - 1];
      if (stretch.From != place + done) break;  // a file cut meanwhile
      const std::size_t same = ByDigest(done, stretch);
      done += same;
      if (same < stretch.Size) return done;
      CheckStop(mHost);
    }
    // What the search did not read (it stopped early): directly.
    return done + Directly(done, mEarlierSize - place - done);
  }

 private:
  // Up to `count` agreeing bytes from `done` bytes after the place on.
  std::uint64_t Directly(std::uint64_t done, std::uint64_t count) {
    std::uint64_t agreed = 0;
    for (std::size_t step = FirstAgreementStep; agreed < count && mBudget > 1;
         step = NextAgreementStep(step, LastStep)) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>({step, count - agreed, mBudget / 2}));
      mBudget -= 2 * want;
      mX.resize(want);
      mY.resize(want);
      const std::size_t a = mEarlier.PeekAt(mPlace + done + agreed, mX.data(), want);
      const std::size_t b = mLater.PeekAt(mLaterAt + done + agreed, mY.data(), want);
      const std::size_t same = CommonPrefix(mX.data(), mY.data(), std::min(a, b));
      if (mVideo) mVideo->Feed(mY.data(), same);
      agreed += same;
      if (same < want) break;
      CheckStop(mHost);
    }
    return agreed;
  }

  // The agreeing bytes of `stretch`, `done` bytes after the place.
  std::size_t ByDigest(std::uint64_t done, const TSeenStretch& stretch) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(stretch.Size, mBudget));
    mBudget -= want;
    mY.resize(want);
    const std::size_t b = mLater.PeekAt(mLaterAt + done, mY.data(), want);
    std::size_t same = 0;
    if (b == stretch.Size && DigestOf(mY.data(), b) == stretch.Digest) {
      same = b;
    } else {  // where it differs
      mX.resize(b);
      const std::size_t a = mEarlier.PeekAt(stretch.From, mX.data(), b);
      same = CommonPrefix(mX.data(), mY.data(), std::min(a, b));
    }
    if (mVideo) mVideo->Feed(mY.data(), same);
    return same;
  }

  TReadFile& mEarlier;
  std::uint64_t mEarlierSize;
  TReadFile& mLater;
  std::uint64_t mLaterAt;
  const std::vector<TSeenStretch>& mSeen;
  std::uint64_t& mBudget;
  TVideoCount* mVideo;
  THost& mHost;
  std::uint64_t mPlace = 0;
  std::vector<std::uint8_t> mX, mY;
};

// The result for an overlap that agrees whole from `earlierAt` on: proven
// when enough of it is video. `videoBytes`: its video bytes when they were
// counted as it was compared.
TPacketOverlap Agreed(const TOpenFile& later, std::uint64_t earlierAt, std::uint64_t laterAt,
                      std::uint64_t bytes, std::optional<std::uint64_t> videoBytes = {}) {
  TPacketOverlap result;
  TOverlapCandidate& candidate = result.Candidate;
  candidate.Cut = {earlierAt + bytes, laterAt + bytes};
  candidate.LaterAt = laterAt;
  candidate.AgreeingBytes = bytes;
  candidate.VideoBytes =
      videoBytes ? *videoBytes
                 : TVideoStretch(later, laterAt, laterAt + bytes).Count(laterAt, laterAt + bytes);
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
    std::vector<TSeenStretch> seen;
    const std::unique_ptr<TVideoCount> video = TVideoCount::For(later);
    TTailComparison agreement(earlier, earlierSize, later, result.LaterAt, seen, budget,
                              video.get(), host);
    SearchFromEnd(
        earlier, earlierSize, key, firstWindow, reach, host,
        [&](std::uint64_t place) {
          const std::uint64_t agreeing = agreement.From(place);
          if (place + agreeing == earlierSize) {
            result.EarlierAt = place;
            whole = agreeing;
            return true;
          }
          if (agreeing > result.Bytes)
            result = {TPacketOverlapKind::Partial, place, result.LaterAt, agreeing, 0, {}};
          return budget < 2;
        },
        [&seen](std::uint64_t from, const std::uint8_t* data, std::size_t size) {
          seen.push_back({from, size, DigestOf(data, size)});
        });
    if (whole)
      return Agreed(laterFile, result.EarlierAt, result.LaterAt, *whole,
                    video ? std::optional<std::uint64_t>(video->Bytes()) : std::nullopt);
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
