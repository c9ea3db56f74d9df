#include "core/seams/SeamJudge.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "core/decode/DecodeAcross.h"
#include "core/seams/ContainerRun.h"

namespace morlint {

namespace {

// Small reads: the decode window is a few MB at most.
constexpr std::size_t ReadBuffer = 64 * 1024;

TSeamDecode Decode(const TOpenFile& earlierFile, const TOpenFile& laterFile, TSeamCut cut,
                   THost& host) {
  CheckStop(host);
  TReadFile earlier(earlierFile, ReadBuffer);
  TReadFile later(laterFile, ReadBuffer);
  TSeamDecode decode = DecodeAcross(earlier, cut.EarlierEnd, later, cut.LaterBegin);
  CheckStop(host);
  return decode;
}

bool Clean(const TSeamDecode& decode) { return decode.Verdict == TDecodeVerdict::Clean; }

// Nothing the decode can say: the finder's verdict stands.
bool Silent(const TSeamDecode& decode) { return decode.Verdict == TDecodeVerdict::NothingToDecode; }

TUnprovenReason ReasonOf(const TSeamDecode& decode) {
  switch (decode.Verdict) {
    case TDecodeVerdict::EarlierDamaged:
      return TUnprovenReason::EarlierDamaged;
    case TDecodeVerdict::LaterDamaged:
      return TUnprovenReason::LaterDamaged;
    case TDecodeVerdict::NoDecoder:
      return TUnprovenReason::NoDecoder;
    default:
      return TUnprovenReason::DecodeFails;
  }
}

void Prove(TSeam& seam, const TSeamDecode& decode) {
  seam.Proof = TSeamProof::Proven;
  seam.Unproven = TUnprovenReason::None;
  seam.Decoded = {decode.Pictures(), decode.AudioFrames()};
}

void LeaveUnproven(TSeam& seam, const TSeamDecode& decode) {
  seam.Proof = TSeamProof::Unproven;
  seam.Unproven = ReasonOf(decode);
}

// Bytes or frames that come twice across a cut and none missing.
bool DoubledOnly(const TSeamDecode& decode) {
  return decode.MissingSeconds() == 0 && decode.MissingVideoBytes() <= 0 &&
         std::any_of(decode.Streams.begin(), decode.Streams.end(), [](const TStreamDecode& s) {
           return s.DoubledFrames > 0 || s.Vbv.MissingBytes < 0;
         });
}

// A gap with what tells its size best: the time the frames miss, the video
// bytes a constant rate misses, or the rule that broke.
void MarkGap(TSeam& seam, const TSeamDecode& decode, const TContainerRun& run) {
  seam.Kind = TSeamKind::Gap;
  seam.Proof = TSeamProof::NotJoined;
  seam.Unproven = TUnprovenReason::None;
  seam.MissingVideoBytes.reset();
  const double missing = decode.MissingSeconds();
  if (missing > 0) {
    seam.Cause = TGapCause::Time;
    seam.MissingSeconds = missing;
  } else if (decode.MissingVideoBytes() > 0) {
    seam.Cause = TGapCause::VideoBytes;
    seam.MissingVideoBytes = decode.MissingVideoBytes();
  } else if (run.Verdict == TRunVerdict::Breaks) {
    seam.Cause = TGapCause::Packets;
  } else if (seam.Cause == TGapCause::None) {
    seam.Cause = TGapCause::Decode;
  }
}

// Parts that follow on, or should: bytes missing or doubled at the cut show
// as a decode that fails or frames that do not run on.
void JudgeFollowOn(TSeamFinding& finding, const TSeamDecode& decode) {
  TSeam& seam = finding.Seam;
  if (Clean(decode)) {
    seam.Kind = TSeamKind::FollowsOn;
    seam.Cause = TGapCause::None;
    seam.MissingSeconds.reset();
    finding.TooShort = false;
    Prove(seam, decode);
    return;
  }
  if (decode.Verdict != TDecodeVerdict::Broken) {
    if (seam.Kind == TSeamKind::FollowsOn) LeaveUnproven(seam, decode);
    return;
  }
  // Frames or bytes that come twice and none missing: an overlap no finder
  // saw, never a gap.
  if (DoubledOnly(decode)) {
    if (seam.Kind == TSeamKind::FollowsOn) LeaveUnproven(seam, decode);
    return;
  }
  MarkGap(seam, decode, {});
}

// A candidate passes when its packets run on, as far as they tell, and it
// decodes clean.
bool Passes(const TOpenFile& earlierFile, const TOpenFile& laterFile, TSeamCut cut,
            const TSeamDecode& decode) {
  if (!Clean(decode)) return false;
  const TRunVerdict run = CheckContainerRun(earlierFile, laterFile, cut).Verdict;
  return run == TRunVerdict::RunsOn || run == TRunVerdict::CannotTell;
}

bool IsOverlap(TSeamKind kind) {
  return kind == TSeamKind::OverlapAtGopHeader || kind == TSeamKind::OverlapAfterLastHeader;
}

// Each way to join costs a decode; the container's rules, read first, are
// cheap and rule out most.
constexpr std::size_t MaxOverlapChoices = 64;
constexpr std::size_t MaxDecodedChoices = 8;

void TakeOverlap(TSeamFinding& finding, const TOverlapChoice& choice) {
  finding.LaterFirst = choice.LaterFirst;
  finding.EarlierLast.reset();
  TSeam& seam = finding.Seam;
  seam.AgreeingBytes = choice.AgreeingBytes;
  seam.AgreeingVideoBytes = choice.VideoBytes;
  seam.Kind = choice.LaterFirst == 0 ? TSeamKind::FollowsOn : TSeamKind::OverlapAfterLastHeader;
}

// The overlap's bytes agree but no cut of it fits (`fitsNowhere`: each failed
// as a cut, not as damage): following on passes, or shows what is missing, a
// gap whose two sides hold alike stuffing. True when it decided the seam.
bool FallBackToFollowOn(TSeamFinding& finding, const TOpenFile& earlierFile,
                        const TOpenFile& laterFile, bool fitsNowhere, THost& host) {
  const TSeamCut followOn{earlierFile.OpenedAs().Size, 0};
  const TSeamDecode across = Decode(earlierFile, laterFile, followOn, host);
  const TContainerRun run = CheckContainerRun(earlierFile, laterFile, followOn);
  const bool runs = run.Verdict == TRunVerdict::RunsOn || run.Verdict == TRunVerdict::CannotTell;
  if (Clean(across) && runs) {
    TakeOverlap(finding, {});
    Prove(finding.Seam, across);
    return true;
  }
  const bool missing = across.Verdict == TDecodeVerdict::Broken && !DoubledOnly(across);
  if ((fitsNowhere && (missing || run.Verdict == TRunVerdict::Breaks)) ||
      (missing && across.MissingSeconds() > 0)) {
    TakeOverlap(finding, {});
    MarkGap(finding.Seam, across, run);
    return true;
  }
  return false;
}

// The earlier part's end repeats itself (stuffing, null packets, padding), so
// overlaps of several lengths agree whole and the bytes cannot choose. Each
// must run on by the container's rules and decode clean; following on is
// tried only where no overlap passes. One that passes alone is taken; where
// several pass and differ only outside the video stream, the longest; else
// the longest, unproven.
void ChooseAmongOverlaps(TSeamFinding& finding, const TOpenFile& earlierFile,
                         const TOpenFile& laterFile, THost& host) {
  TSeam& seam = finding.Seam;
  const std::uint64_t earlierSize = earlierFile.OpenedAs().Size;
  std::vector<TOverlapChoice> choices{
      {finding.LaterFirst, seam.AgreeingBytes, seam.AgreeingVideoBytes}};
  for (const TOverlapChoice& shorter : finding.OtherOverlaps)
    if (choices.size() < MaxOverlapChoices && shorter.LaterFirst > 0) choices.push_back(shorter);

  std::vector<std::pair<TOverlapChoice, TSeamDecode>> passing;
  std::optional<TSeamDecode> firstFailure;
  bool allBroken = true;   // every overlap fails as a cut that does not fit, none as damage
  bool undecided = false;  // more ways run on than were decoded
  std::size_t decoded = 0;
  for (const TOverlapChoice& choice : choices) {
    const TSeamCut cut{earlierSize, choice.LaterFirst};
    const TRunVerdict run = CheckContainerRun(earlierFile, laterFile, cut).Verdict;
    if (run == TRunVerdict::Breaks || run == TRunVerdict::Doubled) continue;
    if (decoded++ == MaxDecodedChoices) {
      undecided = true;
      break;
    }
    TSeamDecode decode = Decode(earlierFile, laterFile, cut, host);
    if (Silent(decode)) return;  // nothing the decode can say: the finder's verdict stands
    if (Clean(decode)) {
      passing.emplace_back(choice, std::move(decode));
      continue;
    }
    allBroken = allBroken && decode.Verdict == TDecodeVerdict::Broken;
    if (!firstFailure) firstFailure = std::move(decode);
  }
  if (!passing.empty()) {
    const TOverlapChoice& longest = passing.front().first;
    TakeOverlap(finding, longest);
    const bool alike = std::all_of(passing.begin(), passing.end(), [&](const auto& p) {
      return p.first.VideoBytes == longest.VideoBytes;
    });
    if (alike && !undecided) {
      Prove(seam, passing.front().second);
    } else {
      seam.Proof = TSeamProof::Unproven;
      seam.Unproven = TUnprovenReason::SeveralCandidates;
    }
    return;
  }
  if (!undecided && FallBackToFollowOn(finding, earlierFile, laterFile, allBroken, host)) return;
  seam.Proof = TSeamProof::Unproven;
  seam.Unproven = firstFailure ? ReasonOf(*firstFailure) : TUnprovenReason::SeveralCandidates;
}

}  // namespace

void JudgeSeam(TSeamFinding& finding, const TSourceEntry& earlier, const TOpenFile& earlierFile,
               const TOpenFile& laterFile, THost& host) {
  // Another recorder's copy switches tables and PIDs at the cut: its packets
  // of picture and sound were compared one by one instead.
  if (!finding.LaterTables.empty() || finding.FromOwnTables) return;
  TSeam& seam = finding.Seam;
  const std::uint64_t earlierSize = earlierFile.OpenedAs().Size;
  const TSeamCut followOn{earlierSize, 0};

  // A clock that steps too far, or that cannot be compared near the cut, is
  // looked at again by the decode, but not where the packets, a sector
  // number or a constant rate show the gap.
  const bool clockGap = seam.Kind == TSeamKind::Gap &&
                        (seam.Cause == TGapCause::Time || seam.Cause == TGapCause::Clock) &&
                        finding.PacketsRunOn;
  if (seam.Kind == TSeamKind::FollowsOn || clockGap) {
    const TSeamDecode decode = Decode(earlierFile, laterFile, followOn, host);
    if (Silent(decode)) return;
    JudgeFollowOn(finding, decode);
    // The later part repeats the earlier's end (a packet of sound the overlap
    // search does not count as proof): the overlaps its bytes allow are tried.
    if (seam.Kind == TSeamKind::FollowsOn && seam.Proof == TSeamProof::Unproven &&
        DoubledOnly(decode) && !finding.OtherOverlaps.empty()) {
      TSeamFinding overlap = finding;
      const TOverlapChoice longest = overlap.OtherOverlaps.front();
      overlap.OtherOverlaps.erase(overlap.OtherOverlaps.begin());
      TakeOverlap(overlap, longest);
      ChooseAmongOverlaps(overlap, earlierFile, laterFile, host);
      if (overlap.Seam.Proof == TSeamProof::Proven) finding = std::move(overlap);
    }
    return;
  }
  if (!IsOverlap(seam.Kind)) return;

  const bool earlierWhole = !finding.EarlierLast && finding.Finder != TSeamFinder::GopHeaderOverlap;
  if (earlierWhole && !finding.OtherOverlaps.empty()) {
    ChooseAmongOverlaps(finding, earlierFile, laterFile, host);
    return;
  }

  const TSeamCut cut{EarlierLastCopied(finding, earlier, earlierSize) + 1, finding.LaterFirst};
  const TSeamDecode decode = Decode(earlierFile, laterFile, cut, host);
  if (Silent(decode)) return;
  if (seam.Proof == TSeamProof::Proven) {
    if (Clean(decode)) {
      Prove(seam, decode);
      return;
    }
    // Video bytes that agree, yet the cut does not fit though each part is
    // sound: they agree by chance (stuffing), and the parts may follow on.
    const bool broken = decode.Verdict == TDecodeVerdict::Broken;
    if (broken && earlierWhole && FallBackToFollowOn(finding, earlierFile, laterFile, true, host))
      return;
    LeaveUnproven(seam, decode);
    return;
  }
  // An overlap found by its bytes that agree wholly but in too few video
  // bytes is proven when it decodes clean; where following on would decode
  // clean too, the doubled bytes lie outside every decoded stream, and the
  // overlap is still the one to take.
  const bool wholeAgreement = seam.Unproven == TUnprovenReason::FewAgreeingBytes ||
                              seam.Unproven == TUnprovenReason::SeveralCandidates;
  if (!wholeAgreement) return;
  if (Passes(earlierFile, laterFile, cut, decode)) {
    Prove(seam, decode);
    return;
  }
  // The later part holds the earlier's last GOP header: it cannot follow on.
  if (finding.Finder == TSeamFinder::GopHeaderOverlap) return;
  // A few bytes that agree by chance: following on passes, or shows what is
  // missing.
  FallBackToFollowOn(finding, earlierFile, laterFile, decode.Verdict == TDecodeVerdict::Broken,
                     host);
}

}  // namespace morlint
