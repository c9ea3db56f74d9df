#include "core/seams/ContainerRun.h"

#include "core/mpeg/ProgramMap.h"
#include "core/mpeg/VideoPayload.h"
#include "core/seams/ProgramStreamRun.h"
#include "core/seams/SeamWindow.h"
#include "core/seams/TransportStreamRun.h"

namespace morlint {

namespace {

constexpr std::size_t ReadBuffer = 64 * 1024;

bool CountsBytes(TRunRule rule) {
  return rule == TRunRule::NavSectors || rule == TRunRule::MuxRate || rule == TRunRule::PcrRate;
}

// The packet structure (lengths, sync bytes) must run on; any rule that
// breaks decides, then any that finds bytes doubled.
TContainerRun Combine(std::vector<TRuleRun> rules) {
  TContainerRun run;
  const auto firstWith = [&](TRunVerdict verdict) -> const TRuleRun* {
    for (const TRuleRun& r : rules)
      if (r.Verdict == verdict) return &r;
    return nullptr;
  };
  const TRuleRun* decisive = firstWith(TRunVerdict::Breaks);
  if (!decisive) decisive = firstWith(TRunVerdict::Doubled);
  if (decisive) {
    run.Verdict = decisive->Verdict;
    run.Rule = decisive->Rule;
    run.Offset = decisive->Offset;
    run.MissingBytes = decisive->MissingBytes;
    // A rule that counts bytes tells how many, where the first only saw it.
    if (!run.MissingBytes || !CountsBytes(run.Rule))
      for (const TRuleRun& r : rules)
        if (r.Verdict == run.Verdict && CountsBytes(r.Rule) && r.MissingBytes)
          run.MissingBytes = r.MissingBytes;
  } else if (!rules.empty() && rules.front().Verdict == TRunVerdict::RunsOn) {
    run.Verdict = TRunVerdict::RunsOn;
    for (const TRuleRun& r : rules)
      run.BytesCounted =
          run.BytesCounted || (CountsBytes(r.Rule) && r.Verdict == TRunVerdict::RunsOn);
  }
  run.Rules = std::move(rules);
  return run;
}

}  // namespace

TContainerRun CheckContainerRun(const TOpenFile& earlierFile, const TOpenFile& laterFile,
                                TSeamCut cut) {
  TReadFile earlier(earlierFile, ReadBuffer);
  TReadFile later(laterFile, ReadBuffer);
  const std::uint64_t earlierSize = earlierFile.OpenedAs().Size;
  const std::uint64_t laterSize = laterFile.OpenedAs().Size;
  if (cut.EarlierEnd > earlierSize || cut.LaterBegin > laterSize) return {};
  const TContainer container = DetectContainer(earlier);
  if (container == TContainer::Bare) return {};
  // A program stream may hold no pack header in the later part's first
  // bytes (sparse pack headers); its PES packets tell.
  const TContainer laterContainer = DetectContainer(later);
  if (laterContainer != container &&
      !(container == TContainer::ProgramStream && laterContainer == TContainer::Bare))
    return {};
  const TSeamWindow window = ReadSeamWindow(earlier, later, laterSize, cut, ContainerRunWindow);
  if (container == TContainer::ProgramStream) return Combine(ProgramStreamRules(window));
  return Combine(TransportStreamRules(window, PacketSizeOf(container)));
}

}  // namespace morlint
