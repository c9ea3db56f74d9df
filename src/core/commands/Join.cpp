#include "core/commands/Join.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/commands/Copier.h"
#include "core/io/FileIO.h"
#include "core/io/FileSize.h"
#include "core/seams/AdjacentSeam.h"
#include "core/seams/ClockSeam.h"
#include "core/seams/GopSeam.h"
#include "core/seams/SeamChoice.h"
#include "core/seams/SeamJudge.h"
#include "core/target/TargetPolicy.h"

namespace morlint {

namespace {

// The overlaps found by bytes that are shorter than the one taken; where the
// parts are taken to follow on (`laterFirst` 0), all of them.
std::vector<TOverlapChoice> OtherOverlaps(const std::vector<TOverlapCandidate>& candidates,
                                          std::uint64_t laterFirst) {
  std::vector<TOverlapChoice> shorter;
  for (const TOverlapCandidate& candidate : candidates)
    if (candidate.Agrees() && candidate.Cut.LaterBegin > 0 &&
        (laterFirst == 0 || candidate.Cut.LaterBegin < laterFirst))
      shorter.push_back({candidate.Cut.LaterBegin, candidate.AgreeingBytes, candidate.VideoBytes});
  return shorter;
}

TSeamFinding FromClock(const TClockSeam& clock) {
  TSeamFinding finding;
  finding.Finder = TSeamFinder::Clock;
  finding.Seam = clock.Seam;
  finding.LaterFirst = clock.LaterFirst;
  finding.EarlierLast = clock.EarlierLast;
  finding.LaterTables = clock.LaterTables;
  finding.TooShort = clock.TooShort;
  finding.FromOwnTables = clock.FromOwnTables;
  finding.PacketsRunOn = clock.PacketsRunOn;
  if (!clock.EarlierLast) finding.OtherOverlaps = OtherOverlaps(clock.Candidates, clock.LaterFirst);
  return finding;
}

TSeamFinding FromEnds(const TAdjacentSeam& adjacent) {
  TSeamFinding finding;
  finding.Finder = TSeamFinder::FromEnds;
  finding.Seam = adjacent.Seam;
  finding.LaterFirst = adjacent.LaterFirst;
  finding.TooShort = adjacent.TooShort;
  finding.TimecodesOnly = adjacent.TimecodesOnly;
  finding.PacketsRunOn = adjacent.PacketsRunOn;
  finding.OtherOverlaps = OtherOverlaps(adjacent.Candidates, adjacent.LaterFirst);
  if (finding.Seam.Kind != TSeamKind::Gap && finding.Seam.Proof == TSeamProof::NotJoined)
    finding.Seam.Proof = TSeamProof::Proven;
  return finding;
}

// The outcome of a seam that ends the join, or nothing when it goes on.
std::optional<TJoinOutcome> Refusal(const TSeamFinding& finding) {
  if (finding.Finder == TSeamFinder::GopHeaderOverlap && !finding.Found)
    return TJoinOutcome::SeamNotFound;
  if (finding.Seam.Kind == TSeamKind::Gap) return TJoinOutcome::Gap;
  if (finding.Seam.Kind == TSeamKind::Unknown) return TJoinOutcome::SeamNotFound;
  return std::nullopt;
}

}  // namespace

// Each part is opened once: the file checked here is the one searched,
// proven and copied, whatever its name names meanwhile.
// Their readers share one stock of buffers, whatever the number of parts.
struct TJoin::TOpenParts {
  TReadBuffers Buffers;  // before the files: it outlives their readers
  std::vector<std::unique_ptr<TOpenFile>> Files;
};

TJoin::TJoin(const TSession& session, THost& host)
    : mSession(session), mTarget(session.TargetFile), mHost(host) {}

TJoin::~TJoin() = default;

const TJoinReport& TJoin::Plan(const TSeamStep& step) {
  const TSourceList& sources = mSession.Sources;
  mReport = {};
  mReport.Chain = CheckSources(sources);
  if (!mReport.Chain) {
    mReport.Outcome = TJoinOutcome::NotAChain;
    return mReport;
  }
  mReport.TargetFault = CheckTarget(mTarget, sources);
  if (mReport.TargetFault != TTargetFault::None) {
    mReport.Outcome = TJoinOutcome::TargetRefused;
    return mReport;
  }
  mReport.Stage = TJoinStage::Opening;
  try {
    FindSeams(step);
  } catch (const TStopped&) {
    mReport.Outcome = TJoinOutcome::Stopped;
  }
  return mReport;
}

void TJoin::FindSeams(const TSeamStep& step) {
  const TSourceList& sources = mSession.Sources;
  mParts = std::make_unique<TOpenParts>();
  std::vector<std::unique_ptr<TOpenFile>>& files = mParts->Files;
  for (const TSourceEntry& entry : sources)
    files.push_back(std::make_unique<TOpenFile>(entry.FileName, &mParts->Buffers));
  for (std::size_t i = 0; i < sources.size(); ++i)
    if (sources[i].Identity && files[i]->OpenedAs() != *sources[i].Identity) {
      mReport.ChangedPart = i;
      mReport.Outcome = TJoinOutcome::PartChanged;
      return;
    }
  mReport.Stage = TJoinStage::Seams;

  // Each seam is found, or the pair refused, before anything is planned: how
  // a part ends depends on the seam after it.
  for (std::size_t i = 1; i < sources.size(); ++i) {
    const TSourceEntry &earlier = sources[i - 1], &later = sources[i];
    const TOpenFile &earlierFile = *files[i - 1], &laterFile = *files[i];
    if (step) step(mReport, i - 1, false);
    switch (ChooseSeamFinder(earlier, later)) {
      case TSeamFinder::Clock:
        mReport.Seams.push_back(
            FromClock(FindClockSeam(earlier, earlierFile, later, laterFile, mHost)));
        break;
      case TSeamFinder::GopHeaderOverlap:
        mReport.Seams.push_back(FindGopSeam(earlier, earlierFile, laterFile, mHost));
        break;
      case TSeamFinder::FromEnds:
      case TSeamFinder::None:  // not after the chain check
        mReport.Seams.push_back(FromEnds(FindAdjacentSeam(earlier, earlierFile, laterFile, mHost)));
        break;
    }
    JudgeSeam(mReport.Seams.back(), earlier, earlierFile, laterFile, mHost);
    if (step) step(mReport, i - 1, true);
    if (const std::optional<TJoinOutcome> refused = Refusal(mReport.Seams.back())) {
      mReport.Outcome = *refused;
      return;
    }
  }

  for (std::size_t i = 0; i < sources.size(); ++i) {
    const std::uint64_t size = files[i]->OpenedAs().Size;
    const bool last = i + 1 == sources.size();
    const TSeamFinding* after = last ? nullptr : &mReport.Seams[i];
    const std::uint64_t first = i == 0 ? 0 : mReport.Seams[i - 1].LaterFirst;
    const std::uint64_t end = last ? size : EarlierLastCopied(*after, sources[i], size);
    if (i > 0)
      for (const auto& [from, to] : mReport.Seams[i - 1].LaterTables)
        mReport.Plan.push_back({sources[i].FileName, from, to, false, files[i].get()});
    mReport.Plan.push_back({sources[i].FileName, first, end, last, files[i].get()});
  }
  mReport.ExpectedBytes = PlannedBytes(mReport.Plan);
  mReport.Stage = TJoinStage::Planned;
  mReport.Outcome = mReport.AllProven() ? TJoinOutcome::Completed : TJoinOutcome::CompletedUnproven;
}

const TJoinReport& TJoin::Copy() {
  if (mReport.Stage != TJoinStage::Planned) return mReport;
  const bool proven = mReport.AllProven();
  mReport.Stage = TJoinStage::Copied;
  mHost.Progress(0, mReport.ExpectedBytes);
  try {
    const TJoinOutcome copied =
        CopyRanges(mReport.Plan, mTarget, mHost, mReport, mSession.KeepExistingTarget);
    if (copied != TJoinOutcome::Completed) {
      mReport.Outcome = copied;  // nothing was created
      return mReport;
    }
  } catch (const TStopped&) {
    mReport.Outcome = TJoinOutcome::Stopped;
    return mReport;
  }
  for (const std::unique_ptr<TOpenFile>& file : mParts->Files) file->Close();
  mReport.WrittenKB = FileSizeKB(mTarget);
  mReport.Outcome = proven ? TJoinOutcome::Completed : TJoinOutcome::CompletedUnproven;
  return mReport;
}

}  // namespace morlint
