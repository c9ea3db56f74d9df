#include "core/commands/RunJoin.h"

#include "core/commands/Join.h"
#include "core/io/Error.h"
#include "core/text/JoinNarrator.h"

namespace morlint {

TJoinReport JoinSession(const TSession& session, THost& host, const TGoAhead& goAhead) {
  TJoin join(session, host);
  TPlanNarrator story(session.Sources, session.TargetFile, host);
  try {
    join.Plan([&story](const TJoinReport& report, std::size_t seam, bool found) {
      if (found)
        story.SeamFound(report, seam);
      else
        story.SeamBegins(report, seam);
    });
  } catch (const TError&) {
    story.Finish(join.Report());
    throw;
  }
  story.Finish(join.Report());
  host.ShowSeams(join.Report().SeamList(session.Sources.size()));
  if (join.Report().Stage != TJoinStage::Planned) return join.Report();
  if (goAhead && !goAhead(join.Report())) {
    TJoinReport declined = join.Report();
    declined.Outcome = TJoinOutcome::Declined;
    NarrateCopyEnd(declined, host);
    return declined;
  }
  NarrateCopyStart(host);
  NarrateCopyEnd(join.Copy(), host);
  return join.Report();
}

TJoinOutcome RunJoin(const TSession& session, THost& host) {
  return JoinSession(session, host).Outcome;
}

}  // namespace morlint
