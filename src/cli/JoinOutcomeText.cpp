/*
 * Turns a join report into a stable key and the sentences that explain it. OutcomeKey maps each
 * outcome to its key; SeamNotFound becomes different_recordings when the last seam has unknown
 * kind and was not looked for by GOP header overlap. OutcomeTexts chooses the sentences for each
 * outcome. For a seam refusal, SeamRefusalText names the pair of source files on either side of
 * the last seam examined.
 */
#include "cli/JoinOutcomeText.h"

#include "core/commands/Commands.h"
#include "core/text/ErrorText.h"
#include "core/text/JoinNarrator.h"
#include "core/text/LogWords.h"
#include "core/text/ReasonText.h"
#include "core/text/TimecodeText.h"
#include "core/text/Translate.h"

namespace morlint {

namespace {

// The seam that stopped the join: the last one looked at.
bool FailedSeam(const TSession& session, const TJoinReport& report, std::size_t& index) {
  // Seam i lies between source i and source i+1, and this check keeps i + 1 inside Sources: with 3
  // sources and 2 seams the index is 1 and the pair is sources 1 and 2, while no seams, or as many
  // seams as sources, gives no pair.
  if (report.Seams.empty() || report.Seams.size() >= session.Sources.size()) return false;
  index = report.Seams.size() - 1;
  return true;
}

std::string SeamRefusalText(const TSession& session, const TJoinReport& report) {
  std::size_t i = 0;
  // Without a pair, the refusal sentence is empty.
  if (!FailedSeam(session, report, i)) return {};
  const TSeamFinding& finding = report.Seams[i];
  const std::string& earlier = session.Sources[i].FileName;
  const std::string& later = session.Sources[i + 1].FileName;
  if (finding.Seam.Kind == TSeamKind::Gap)
    return GapText(earlier, later, finding.Seam, finding.TooShort);
  // A GOP header overlap search that found nothing, where the earlier part's last time code is
  // known, is worded as the later part lacking that time code; any other refusal that is not a gap
  // falls through to the different-recordings sentence.
  if (finding.Finder == TSeamFinder::GopHeaderOverlap && !finding.Found &&
      session.Sources[i].LastTimecode)
    return Sentence(Tr("%s enthält den letzten Timecode %s von %s nicht."), later,
                    FormatTimecode(*session.Sources[i].LastTimecode), earlier);
  return DifferentRecordingsText(earlier, later);
}

}  // namespace

std::string OutcomeKey(const TJoinReport& report) {
  switch (report.Outcome) {
    case TJoinOutcome::Completed:
      return "completed";
    case TJoinOutcome::CompletedUnproven:
      return "completed_unproven";
    case TJoinOutcome::NotAChain:
      return "not_a_chain";
    case TJoinOutcome::SeamNotFound:
      // For example, a last seam of kind Unknown found by another finder gives
      // different_recordings, while an Unknown seam from GOP header overlap, or a report with no
      // seams, stays seam_not_found.
      return !report.Seams.empty() && report.Seams.back().Seam.Kind == TSeamKind::Unknown &&
                     report.Seams.back().Finder != TSeamFinder::GopHeaderOverlap
                 ? "different_recordings"
                 : "seam_not_found";
    case TJoinOutcome::Gap:
      return "gap";
    case TJoinOutcome::TargetRefused:
      return "target_refused";
    case TJoinOutcome::PartChanged:
      return "part_changed";
    case TJoinOutcome::CopyFailed:
      return "copy_failed";
    case TJoinOutcome::Stopped:
      return "stopped";
    case TJoinOutcome::Declined:
      return "declined";
  }
  // Reached only for a value outside the listed enumerators.
  return "unknown";
}

std::vector<std::string> OutcomeTexts(const TSession& session, const TJoinReport& report) {
  std::vector<std::string> texts;
  switch (report.Outcome) {
    case TJoinOutcome::Completed:
      break;
    case TJoinOutcome::CompletedUnproven:
      // The per-seam doubts come first and the summary sentence comes last, here and for Declined.
      texts = UnprovenSeamTexts(session.Sources, report);
      texts.push_back(
          Tr("verbunden, aber nicht jede Naht ist bewiesen; die Teile sind vielleicht keine "
             "Schnitte eines Stroms"));
      break;
    case TJoinOutcome::Declined:
      texts = UnprovenSeamTexts(session.Sources, report);
      texts.push_back(Tr("--strict: nicht jede Naht ist bewiesen; nichts wurde verbunden"));
      break;
    case TJoinOutcome::NotAChain:
      texts.push_back(ChainFaultText(session.Sources, report.Chain));
      break;
    case TJoinOutcome::SeamNotFound:
    case TJoinOutcome::Gap:
      texts.push_back(SeamRefusalText(session, report));
      break;
    case TJoinOutcome::TargetRefused:
      texts.push_back(TargetFaultText(report.TargetFault, session.TargetFile));
      break;
    case TJoinOutcome::PartChanged:
      // The index is checked against Sources, so a missing or out-of-range part adds no line.
      if (report.ChangedPart && *report.ChangedPart < session.Sources.size())
        texts.push_back(PartChangedText(session.Sources[*report.ChangedPart].FileName));
      break;
    case TJoinOutcome::CopyFailed:
      // Without a recorded copy error, a generic sentence stands in its place so the outcome still
      // has one line.
      texts.push_back(report.CopyFailure ? ErrorText(*report.CopyFailure)
                                         : Tr("Beim Kopieren ist ein Fehler aufgetreten."));
      break;
    case TJoinOutcome::Stopped:
      texts.push_back(Tr(StoppedLine));
      break;
  }
  return texts;
}

}  // namespace morlint
