#include "core/text/JoinNarrator.h"

#include "core/seams/SeamChoice.h"
#include "core/text/ErrorText.h"
#include "core/text/LogWords.h"
#include "core/text/ReasonText.h"
#include "core/text/TimecodeText.h"
#include "core/text/Translate.h"

namespace morlint {

namespace {

std::string Decimal(std::uint64_t value) { return std::to_string(value); }

// TRANSLATORS: a second sentence after the reason, with the space between them.
const char* const AbortSuffix = TrNoop(" Der Vorgang wird abgebrochen.");

// The steps of the search and the plan are details; the tool's brief log
// shows the verdicts, warnings and results, and words refusals on its own.
void Detail(THost& host, const std::string& text) { host.Log(TSeverity::Detail, text); }

void Refuse(THost& host, const std::string& reason) {
  host.Log(TSeverity::Error, reason + Tr(AbortSuffix));
}

void WarnUnproven(THost& host, const std::string& earlier, const std::string& later,
                  const TSeam& seam) {
  host.Log(TSeverity::Warning, UnprovenSeamText(earlier, later, seam));
}

// What proved an overlap: its agreeing bytes, and the decode across it where there was one.
void AgreedBytesLine(THost& host, const TSeam& seam) {
  if (!seam.Decoded.Empty()) {
    host.LogLine(DecodedProofLine(seam, false));
    return;
  }
  host.LogLine(
      Sentence(Tr("Überlappung geprüft: %s Byte stimmen überein."), Decimal(seam.AgreeingBytes)));
}

void MetLines(const std::vector<TTimecode>& met, THost& host) {
  for (const TTimecode& timecode : met)
    Detail(host, Sentence(Tr("Gefunden: %s"), FormatTimecode(timecode)));
}

void PassedOverLine(std::uint64_t count, THost& host) {
  if (count == 0) return;
  Detail(host, Sentence(TrPlural("… %s weitere Timecodes übergangen.",
                                 "… %s weitere Timecodes übergangen.", count),
                        Decimal(count)));
}

void CandidatesPassedOverLine(std::uint64_t count, THost& host) {
  if (count == 0) return;
  Detail(
      host,
      Sentence(TrPlural("… %s weitere Überlappung, die nicht übereinstimmt, übergangen.",
                        "… %s weitere Überlappungen, die nicht übereinstimmen, übergangen.", count),
               Decimal(count)));
}

// The search for the seam header: each time code met, each candidate whose
// overlap did not agree (the first MaxKeptCandidates), and where the seam is.
void NarrateSearch(const std::string& earlier, const std::string& later,
                   const TSeamFinding& finding, THost& host) {
  const TGopSearch& search = finding.Search;
  std::uint64_t seamAt = 0;  // as the search found it, before the byte the part may give
  for (std::size_t i = 0; i < search.Steps.size(); ++i) {
    const TSearchStep& step = search.Steps[i];
    if (i == MaxKeptCandidates) CandidatesPassedOverLine(search.CandidatesPassedOver, host);
    MetLines(step.Met, host);
    if (step.Candidate == 0) continue;
    Detail(host, "");
    if (seamAt == 0 || step.Agreed) seamAt = step.Candidate;
    if (!step.Agreed)
      Detail(host, Sentence(Tr("Überlappung bei %s stimmt nicht überein, die Suche geht weiter."),
                            Decimal(step.Candidate)));
  }
  PassedOverLine(search.PassedOver, host);
  if (!finding.Found) return;
  Detail(host, Sentence(Tr("Gefunden bei: %s"), Decimal(seamAt)));
  if (finding.Seam.Proof == TSeamProof::Proven)
    AgreedBytesLine(host, finding.Seam);
  else
    WarnUnproven(host, earlier, later, finding.Seam);
}

void NarrateClockSeam(const std::string& later, const TSeamFinding& finding,
                      const std::string& earlier, THost& host) {
  const TSeam& seam = finding.Seam;
  if (seam.Proof != TSeamProof::Proven) {
    WarnUnproven(host, earlier, later, seam);
    return;
  }
  const bool decoded = !seam.Decoded.Empty();
  if (seam.Kind == TSeamKind::FollowsOn && decoded) {
    host.LogLine(DecodedProofLine(seam, false));
    return;
  }
  host.LogLine(ClockSeamLine(seam));
  if (seam.Kind != TSeamKind::OverlapAfterLastHeader) return;
  if (seam.AgreeingPackets > 0) {
    host.LogLine(decoded ? DecodedProofLine(seam, false)
                         : Sentence(Tr("Überlappung geprüft: %s Pakete von Bild und Ton stimmen "
                                       "überein."),
                                    Decimal(seam.AgreeingPackets)));
    if (finding.FromOwnTables)
      host.LogLine(
          Sentence(Tr("%s hat eigene PIDs und wird ab seiner PAT und PMT angefügt."), later));
    return;
  }
  AgreedBytesLine(host, seam);
}

// The lines of one seam; false when it refused the join (its reason is logged).
bool NarrateSeam(const std::string& earlier, const std::string& later, const TSeamFinding& finding,
                 THost& host) {
  const TSeam& seam = finding.Seam;
  if (finding.Finder == TSeamFinder::GopHeaderOverlap) {
    NarrateSearch(earlier, later, finding, host);
    if (!finding.Found) {
      host.Log(TSeverity::Error,
               Tr("Der Timecode wurde nicht gefunden. Der Vorgang wird abgebrochen."));
      return false;
    }
    return true;
  }
  if (seam.Kind == TSeamKind::Unknown) {
    Refuse(host, DifferentRecordingsText(earlier, later));
    return false;
  }
  if (seam.Kind == TSeamKind::Gap) {
    Refuse(host, GapText(earlier, later, seam, finding.TooShort));
    return false;
  }
  if (finding.Finder == TSeamFinder::Clock) {
    NarrateClockSeam(later, finding, earlier, host);
    return true;
  }
  if (seam.Proof == TSeamProof::Unproven) {
    WarnUnproven(host, earlier, later, seam);
    return true;
  }
  if (seam.Kind == TSeamKind::FollowsOn && !seam.Decoded.Empty()) {
    host.LogLine(DecodedProofLine(seam, finding.TimecodesOnly));
    return true;
  }
  host.LogLine(finding.TimecodesOnly ? FollowsOnByTimecodesLine() : SeamKindLine(seam));
  if (seam.Kind == TSeamKind::OverlapAfterLastHeader) AgreedBytesLine(host, seam);
  return true;
}

}  // namespace

void NarrateTimecodeMet(const TTimecode& timecode, bool match, THost& host) {
  Detail(host, Sentence(Tr("Gefunden: %s"), FormatTimecode(timecode)));
  if (match) Detail(host, "");
}

void NarratePassedOver(const TTimecodeFound& found, THost& host) {
  PassedOverLine(found.PassedOver, host);
}

TPlanNarrator::TPlanNarrator(const TSourceList& sources, const std::string& target, THost& host)
    : mSources(sources), mTarget(target), mHost(host) {}

bool TPlanNarrator::TellHeading(const TJoinReport& report) {
  if (mHeadingTold) return !mEnded;
  mHeadingTold = true;
  if (report.Outcome == TJoinOutcome::NotAChain) {
    Refuse(mHost, ChainFaultText(mSources, report.Chain));
    mEnded = true;
    return false;
  }
  if (report.Outcome == TJoinOutcome::TargetRefused) {
    Refuse(mHost, TargetFaultText(report.TargetFault, mTarget));
    mEnded = true;
    return false;
  }
  Detail(mHost, Tr("Analyse Timecodes"));
  Detail(mHost, RuleLine);
  return true;
}

void TPlanNarrator::SeamBegins(const TJoinReport& report, std::size_t index) {
  if (!TellHeading(report)) return;
  TellPartsUpTo(report, index + 1);
}

void TPlanNarrator::TellPartsUpTo(const TJoinReport& report, std::size_t last) {
  for (; mPartsTold <= last && mPartsTold < mSources.size(); ++mPartsTold) {
    const std::size_t i = mPartsTold;
    const TSourceEntry& entry = mSources[i];
    if (i >= 2 && mSeamsTold < i - 1) TellSeam(report, i - 2);
    if (mEnded) return;
    Detail(mHost, Sentence(Tr("Datei %s: %s"), Decimal(i + 1), entry.FileName));
    if (i == 0) {
      Detail(mHost, Sentence(Tr("Erster Timecode : %s bei %s"), FirstTimecodeText(entry),
                             Decimal(entry.FirstPos)));
      Detail(mHost, "");
      continue;
    }
    // A search may take long: it is named before it begins.
    if (ChooseSeamFinder(mSources[i - 1], entry) == TSeamFinder::GopHeaderOverlap) {
      Detail(mHost,
             Sentence(Tr("Suche Timecode %s"), FormatTimecode(*mSources[i - 1].LastTimecode)));
      Detail(mHost, "");
    }
  }
}

void TPlanNarrator::TellSeam(const TJoinReport& report, std::size_t index) {
  if (mEnded || index >= report.Seams.size() || mSeamsTold > index) return;
  mSeamsTold = index + 1;
  if (!NarrateSeam(mSources[index].FileName, mSources[index + 1].FileName, report.Seams[index],
                   mHost)) {
    mEnded = true;
    return;
  }
  Detail(mHost, "");
}

void TPlanNarrator::SeamFound(const TJoinReport& report, std::size_t index) {
  TellSeam(report, index);
}

void TPlanNarrator::Finish(const TJoinReport& report) {
  if (!TellHeading(report)) return;
  if (report.ChangedPart) {
    Refuse(mHost, PartChangedText(mSources[*report.ChangedPart].FileName));
    return;
  }
  if (report.Stage == TJoinStage::Opening) return;
  // The parts up to the one whose seam was looked for last, and every seam found.
  TellPartsUpTo(report, report.Seams.size());
  for (std::size_t i = mSeamsTold; i < report.Seams.size(); ++i) TellSeam(report, i);
  if (mEnded) return;
  if (report.Outcome == TJoinOutcome::Stopped) {
    mHost.LogLine(Tr(StoppedLine));
    return;
  }
  if (report.Stage != TJoinStage::Planned) return;
  Detail(mHost, Tr("Kopiert werden:"));
  Detail(mHost, RuleLine);
  for (const TCopyRange& range : report.Plan)
    Detail(mHost, Sentence(Tr("Byte: %s bis %s"), Decimal(range.First), Decimal(range.Last)));
  Detail(mHost, "");
  Detail(mHost,
         Sentence(Tr("Voraussichtliche Größe: %s kb"), Decimal(report.ExpectedBytes / 1024)));
}

void NarrateCopyStart(THost& host) {
  Detail(host, "");
  Detail(host, Tr("Kopieren"));
  Detail(host, RuleLine);
}

void NarrateRangeBegun(const TCopyRange& range, THost& host) {
  Detail(host, Sentence(Tr("%s - Byte %s bis %s"), range.FileName, Decimal(range.First),
                        Decimal(range.Last)));
}

void NarrateCopyEnd(const TJoinReport& report, THost& host) {
  switch (report.Outcome) {
    case TJoinOutcome::Completed:
    case TJoinOutcome::CompletedUnproven:
      host.LogLine(Tr("Kopieren abgeschlossen."));
      if (report.Stage != TJoinStage::Copied) break;
      Detail(host, "");
      host.LogLine(WrittenSizeLine(report));
      break;
    case TJoinOutcome::CopyFailed:
      host.Log(TSeverity::Error, Tr("Beim Kopieren ist ein Fehler aufgetreten."));
      if (report.CopyFailure) host.Log(TSeverity::Error, ErrorText(*report.CopyFailure));
      break;
    case TJoinOutcome::Stopped:
    case TJoinOutcome::Declined:
      host.LogLine(Tr(StoppedLine));
      break;
    default:
      break;
  }
}

std::vector<std::string> UnprovenSeamTexts(const TSourceList& sources, const TJoinReport& report) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < report.Seams.size() && i + 1 < sources.size(); ++i)
    if (report.Seams[i].Seam.Proof == TSeamProof::Unproven)
      texts.push_back(
          UnprovenSeamText(sources[i].FileName, sources[i + 1].FileName, report.Seams[i].Seam));
  return texts;
}

std::string CopyFailureText(const TJoinReport& report) {
  if (report.Outcome != TJoinOutcome::CopyFailed) return {};
  std::string text = Tr("Beim Kopieren ist ein Fehler aufgetreten.");
  if (report.CopyFailure) text += "\n" + ErrorText(*report.CopyFailure);
  return text;
}

std::string WrittenSizeLine(const TJoinReport& report) {
  return Sentence(Tr("Größe der erstellten Datei: %s kB"), Decimal(report.WrittenKB));
}

}  // namespace morlint
