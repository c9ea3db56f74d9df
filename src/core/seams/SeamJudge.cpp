#include "core/seams/SeamJudge.h"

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
  seam.Kind = TSeamKind::Gap;
  seam.Proof = TSeamProof::NotJoined;
  const double missing = decode.MissingSeconds();
  if (missing > 0) {
    seam.Cause = TGapCause::Time;
    seam.MissingSeconds = missing;
  } else if (seam.Cause == TGapCause::None) {
    seam.Cause = TGapCause::Decode;
  }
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

}  // namespace

void JudgeSeam(TSeamFinding& finding, const TSourceEntry& earlier, const TOpenFile& earlierFile,
               const TOpenFile& laterFile, THost& host) {
  // Another recorder's copy switches tables and PIDs at the cut: its packets
  // of picture and sound were compared one by one instead.
  if (!finding.LaterTables.empty() || finding.FromOwnTables) return;
  TSeam& seam = finding.Seam;
  const std::uint64_t earlierSize = earlierFile.OpenedAs().Size;
  const TSeamCut followOn{earlierSize, 0};

  // A clock that steps too far is looked at again by the decode, but not
  // where the packets, a sector number or a constant rate show the gap.
  const bool clockGap =
      seam.Kind == TSeamKind::Gap && seam.Cause == TGapCause::Time && finding.PacketsRunOn;
  if (seam.Kind == TSeamKind::FollowsOn || clockGap) {
    const TSeamDecode decode = Decode(earlierFile, laterFile, followOn, host);
    if (!Silent(decode)) JudgeFollowOn(finding, decode);
    return;
  }
  if (!IsOverlap(seam.Kind)) return;

  const TSeamCut cut{EarlierLastCopied(finding, earlier, earlierSize) + 1, finding.LaterFirst};
  const TSeamDecode decode = Decode(earlierFile, laterFile, cut, host);
  if (Silent(decode)) return;
  if (seam.Proof == TSeamProof::Proven) {
    if (Clean(decode))
      Prove(seam, decode);
    else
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
  // A few bytes that agree by chance: following on passes, or shows the
  // time that is missing.
  const TSeamDecode across = Decode(earlierFile, laterFile, followOn, host);
  if (Passes(earlierFile, laterFile, followOn, across)) {
    finding.LaterFirst = 0;
    finding.EarlierLast.reset();
    seam.Kind = TSeamKind::FollowsOn;
    seam.AgreeingBytes = 0;
    seam.AgreeingVideoBytes = 0;
    Prove(seam, across);
  } else if (across.Verdict == TDecodeVerdict::Broken && across.MissingSeconds() > 0) {
    finding.LaterFirst = 0;
    finding.EarlierLast.reset();
    seam.Kind = TSeamKind::Gap;
    seam.Proof = TSeamProof::NotJoined;
    seam.Unproven = TUnprovenReason::None;
    seam.Cause = TGapCause::Time;
    seam.MissingSeconds = across.MissingSeconds();
  }
}

}  // namespace morlint
