#include "core/text/ReasonText.h"

#include <cmath>
#include <cstdio>

#include "core/text/ErrorText.h"
#include "core/text/Translate.h"

namespace morlint {

namespace {

// A PID as the tools of the field show it: "0x100".
std::string PidText(int pid) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(pid));
  return text;
}

// Why the clock cannot order a part, to follow a colon.
std::string ClockFaultReason(const TClockFault& fault) {
  switch (fault.Problem) {
    case TClockProblem::NoVideoTable:
      return Tr("keine Programmtabelle (PAT und PMT) nennt eine Videospur");
    case TClockProblem::NoVideoPackets:
      return Sentence(Tr("die Videospur PID %s, die die PMT nennt, hat keine Pakete"),
                      PidText(fault.Pid));
    case TClockProblem::NoPts:
      return Tr("die Videospur trägt keine Zeitstempel (PTS)");
    case TClockProblem::RunsBack:
      return Tr("ihre Zeitstempel (PTS) laufen zurück");
    case TClockProblem::VideoPidChanges:
      return Sentence(Tr("die Videospur wechselt von PID %s zu PID %s"), PidText(fault.Pid),
                      PidText(fault.LaterPid));
    case TClockProblem::None:
      break;
  }
  return {};
}

}  // namespace

std::string SurveyProblemLine(const TSourceEntry& entry) {
  switch (SurveyProblemOf(entry)) {
    case TSurveyProblem::NoGopHeader:
      return Tr("Kein GOP-Header gefunden.");
    case TSurveyProblem::NoClock:
      return Sentence(Tr("Kein GOP-Timecode, und die Systemuhr ordnet die Datei nicht: %s."),
                      ClockFaultReason(entry.ClockFault));
    case TSurveyProblem::Unreadable:
      return Tr("Die Datei kann nicht gelesen werden.");
    case TSurveyProblem::Missing:
      return Tr("Die Datei existiert nicht.");
    case TSurveyProblem::None:
      break;
  }
  return {};
}

std::string PartProblemText(const TSourceEntry& entry) {
  const TSurveyProblem problem = SurveyProblemOf(entry);
  if (problem == TSurveyProblem::None) return {};
  if (problem == TSurveyProblem::Unreadable)
    return Sentence(Tr("%s hat keinen Timecode: Die Datei kann nicht gelesen werden (%s)."),
                    entry.FileName, ErrorReason(entry.Failure->Code()));
  if (problem == TSurveyProblem::NoClock)
    return Sentence(Tr("%s hat keinen Timecode, und die Systemuhr ordnet sie nicht: %s."),
                    entry.FileName, ClockFaultReason(entry.ClockFault));
  return Sentence(Tr("%s hat keinen Timecode: %s"), entry.FileName, SurveyProblemLine(entry));
}

std::string ChainFaultText(const TSourceList& sources, const TChainCheck& check) {
  const auto name = [&](std::size_t offset) { return sources[check.Index + offset].FileName; };
  switch (check.Fault) {
    case TChainFault::None:
      return {};
    case TChainFault::TooFewParts:
      return Tr("Mindestens zwei Teile hinzufügen.");
    case TChainFault::NoTimecode:
      return PartProblemText(sources[check.Index]);
    case TChainFault::SameStart:
      if (OrderedByClock(sources[check.Index]))
        return Sentence(Tr("%s und %s beginnen zur selben Systemzeit."), name(0), name(1));
      return Sentence(Tr("%s und %s beginnen mit demselben Timecode."), name(0), name(1));
    case TChainFault::NotLater:
      return Sentence(Tr("%s liegt ganz in %s und bringt nichts hinzu."), name(1), name(0));
    case TChainFault::MixedClocks:
      return Sentence(
          Tr("%s und %s lassen sich nicht verbinden: nur einer der beiden hat GOP-Timecodes."),
          sources[0].FileName, name(0));
  }
  return {};
}

std::string GapText(const std::string& earlier, const std::string& later, const TSeam& seam,
                    bool tooShort) {
  if (seam.Cause != TGapCause::Time && tooShort)
    return Sentence(Tr("Zwischen %s und %s ist die Überlappung zu kurz zum Prüfen."), earlier,
                    later);
  std::string what;
  switch (seam.Cause) {
    case TGapCause::Time: {
      // One decimal with a decimal comma, as German writes it.
      const long tenths = std::lround(seam.MissingSeconds.value_or(0) * 10);
      // TRANSLATORS: the seconds with one decimal, "12,3" (German) or "12.3" (English).
      what = tenths == 0 ? Tr("weniger als 0,1 Sekunden")
                         : Sentence(Tr("etwa %s,%s Sekunden"), std::to_string(tenths / 10),
                                    std::to_string(tenths % 10));
      break;
    }
    case TGapCause::Packets:
      what = Tr("die Paketfolge läuft nicht weiter");
      break;
    case TGapCause::Clock:
      what = Tr("die Systemuhr läuft nicht weiter");
      break;
    case TGapCause::Decode:
      what = Tr("über die Naht dekodiert, melden die Ströme Fehler");
      break;
    case TGapCause::VideoBytes: {
      const std::uint64_t bytes = static_cast<std::uint64_t>(seam.MissingVideoBytes.value_or(0));
      what =
          Sentence(TrPlural("etwa %s Byte des Videostroms", "etwa %s Byte des Videostroms", bytes),
                   std::to_string(bytes));
      break;
    }
    case TGapCause::None:
    case TGapCause::Unknown:
      what = Tr("nichts zeigt, dass die Teile aneinander anschließen");
      break;
  }
  // TRANSLATORS: the second value says what is missing: "etwa 2,5 Sekunden" or why.
  return Sentence(Tr("Zwischen %s und %s fehlt ein Stück: %s."), earlier, later, what);
}

std::string GapBlockerText(std::size_t index) {
  return Sentence(Tr("Zwischen Teil %s und Teil %s fehlt ein Stück."), std::to_string(index + 1),
                  std::to_string(index + 2));
}

std::string SeamKindLine(const TSeam& seam) {
  switch (seam.Kind) {
    case TSeamKind::OverlapAfterLastHeader:
      return Tr("Die Überlappung liegt hinter dem letzten GOP-Header.");
    case TSeamKind::FollowsOn:
      return Tr("Schließt lückenlos an: Paketfolge, Systemuhr und Timecode laufen weiter.");
    default:
      return {};
  }
}

std::string FollowsOnByTimecodesLine() {
  return Tr("Schließt lückenlos an: der Timecode läuft weiter.");
}

namespace {

std::string Decimal(std::uint64_t value) { return std::to_string(value); }

// TRANSLATORS: two things named together, "A und B"; also the last two of a list.
const char* const BothOf = TrNoop("%s und %s");

// "42", "42 und 40", "42, 40 und 38".
std::string CountList(const std::vector<std::uint64_t>& counts) {
  std::string head;
  for (std::size_t i = 0; i + 1 < counts.size(); ++i)
    head += (i == 0 ? "" : ", ") + Decimal(counts[i]);
  if (head.empty()) return Decimal(counts.back());
  return Sentence(Tr(BothOf), head, Decimal(counts.back()));
}

std::string AudioFramesText(const std::vector<std::uint64_t>& frames) {
  if (frames.size() == 1)
    return Sentence(TrPlural("%s Tonrahmen", "%s Tonrahmen", frames[0]), Decimal(frames[0]));
  // TRANSLATORS: the audio frames of each audio stream in turn, then the number of streams.
  return Sentence(
      TrPlural("%s Tonrahmen in %s Tonspur", "%s Tonrahmen in %s Tonspuren", frames.size()),
      CountList(frames), Decimal(frames.size()));
}

}  // namespace

std::string DecodedCountsText(const TDecodedCounts& counts) {
  const std::string pictures =
      Sentence(TrPlural("%s Bild", "%s Bilder", counts.Pictures), Decimal(counts.Pictures));
  if (counts.AudioFrames.empty()) return pictures;
  const std::string audio = AudioFramesText(counts.AudioFrames);
  if (counts.Pictures == 0) return audio;
  if (counts.AudioFrames.size() == 1) return Sentence(Tr(BothOf), pictures, audio);
  // TRANSLATORS: the pictures, then the audio frames of several streams.
  return Sentence(Tr("%s sowie %s"), pictures, audio);
}

std::string DecodedProofLine(const TSeam& seam, bool timecodesOnly) {
  const std::string decoded = DecodedCountsText(seam.Decoded);
  if (seam.Kind == TSeamKind::FollowsOn) {
    if (timecodesOnly)
      return Sentence(
          Tr("Schließt lückenlos an: der Timecode läuft weiter, über die Naht dekodiert: %s ohne "
             "Fehler."),
          decoded);
    return Sentence(Tr("Schließt lückenlos an: Paketfolge und Zeitstempel laufen weiter, über die "
                       "Naht dekodiert: %s ohne Fehler."),
                    decoded);
  }
  if (seam.AgreeingPackets > 0)
    return Sentence(TrPlural("Überlappung geprüft: %s Paket von Bild und Ton stimmt überein, über "
                             "die Naht dekodiert: %s ohne Fehler.",
                             "Überlappung geprüft: %s Pakete von Bild und Ton stimmen überein, "
                             "über die Naht dekodiert: %s ohne Fehler.",
                             seam.AgreeingPackets),
                    Decimal(seam.AgreeingPackets), decoded);
  // Agreeing bytes of packets of sound or padding only, as a later part that
  // repeats the earlier one's last packet of sound holds.
  if (seam.Kind == TSeamKind::OverlapAfterLastHeader && seam.AgreeingVideoBytes == 0)
    return Sentence(TrPlural("Überlappung geprüft: %s Byte stimmt überein, keines davon im "
                             "Videostrom, über die Naht dekodiert: %s ohne Fehler.",
                             "Überlappung geprüft: %s Byte stimmen überein, keines davon im "
                             "Videostrom, über die Naht dekodiert: %s ohne Fehler.",
                             seam.AgreeingBytes),
                    Decimal(seam.AgreeingBytes), decoded);
  return Sentence(TrPlural("Überlappung geprüft: %s Byte des Videostroms stimmt überein, über die "
                           "Naht dekodiert: %s ohne Fehler.",
                           "Überlappung geprüft: %s Byte des Videostroms stimmen überein, über die "
                           "Naht dekodiert: %s ohne Fehler.",
                           seam.AgreeingBytes),
                  Decimal(seam.AgreeingBytes), decoded);
}

std::string UnprovenReasonText(const std::string& earlier, const std::string& later,
                               const TSeam& seam) {
  // TRANSLATORS: a part's name; it decodes with errors near the seam on its own.
  const char* const damaged = TrNoop(
      "%s ist an der Naht selbst beschädigt und lässt sich dort allein nicht fehlerfrei "
      "dekodieren");
  switch (seam.Unproven) {
    case TUnprovenReason::NoDecoder:
      return Tr("eine ihrer Spuren lässt sich hier nicht dekodieren");
    case TUnprovenReason::EarlierDamaged:
      return Sentence(Tr(damaged), earlier);
    case TUnprovenReason::LaterDamaged:
      return Sentence(Tr(damaged), later);
    case TUnprovenReason::BothCopiesDamaged:
      return Tr("beide Kopien ihrer Überlappung sind beschädigt");
    case TUnprovenReason::SeveralCandidates:
      return Tr("mehr als eine Art, sie zu verbinden, besteht jede Prüfung");
    case TUnprovenReason::OverlapDisagrees:
      if (seam.AgreeingBytes > 0) break;  // they agree up to a difference
      return Tr("die Bytes ihrer Überlappung stimmen nicht überein");
    case TUnprovenReason::DecodeFails:
      return Tr("über die Naht dekodiert, melden die Ströme Fehler");
    case TUnprovenReason::None:  // a seam finder that names no reason: its overlap was too short
    case TUnprovenReason::FewAgreeingBytes:
      break;
  }
  return Sentence(TrPlural("sie stimmen nur in %s Byte überein",
                           "sie stimmen nur in %s Byte überein", seam.AgreeingBytes),
                  Decimal(seam.AgreeingBytes));
}

std::string UnprovenSeamText(const std::string& earlier, const std::string& later,
                             const TSeam& seam) {
  // TRANSLATORS: the two parts' names, then why: "sie stimmen nur in 100 Byte überein".
  return Sentence(Tr("Die Naht zwischen %s und %s ist nicht bewiesen: %s."), earlier, later,
                  UnprovenReasonText(earlier, later, seam));
}

std::string PartChangedText(const std::string& fileName) {
  return Sentence(Tr("Die Datei %s hat sich seit dem Hinzufügen geändert."), fileName);
}

std::string TargetFaultText(TTargetFault fault, const std::string& target) {
  switch (fault) {
    case TTargetFault::None:
      return {};
    case TTargetFault::NoName:
      return Tr("Keine Zieldatei angegeben.");
    case TTargetFault::EndsInSlash:
      return Sentence(Tr("Die Zieldatei %s endet mit „/“: bitte den Pfad der Datei angeben, die "
                         "geschrieben werden soll."),
                      target);
    case TTargetFault::IsFolder:
      return Sentence(Tr("Die Zieldatei %s ist ein Ordner: bitte den Pfad der Datei angeben, die "
                         "geschrieben werden soll."),
                      target);
    case TTargetFault::NotRegular:
      return Sentence(Tr("Die Zieldatei %s ist keine gewöhnliche Datei (eine Pipe, ein Gerät oder "
                         "ein Socket); ersetzt wird nur eine gewöhnliche Datei."),
                      target);
    case TTargetFault::IsASource:
      return Tr("Die Zieldatei ist eine der Quelldateien.");
    case TTargetFault::PlantedLink:
      return Sentence(Tr("Die Zieldatei %s führt über eine symbolische Verknüpfung eines anderen "
                         "Benutzers in einem öffentlichen Ordner; sie wird nicht verfolgt."),
                      target);
  }
  return {};
}

std::string ClockOrderLine() {
  return Tr("Kein GOP-Timecode: die Teile werden nach der Systemuhr geordnet.");
}

std::string ClockSeamLine(const TSeam& seam) {
  switch (seam.Kind) {
    case TSeamKind::OverlapAfterLastHeader:
      return Tr("Der spätere Teil beginnt in den Bytes des früheren.");
    case TSeamKind::FollowsOn:
      return Tr("Schließt lückenlos an: Paketfolge und Systemuhr laufen weiter.");
    default:
      return {};
  }
}

std::string DifferentRecordingsText(const std::string& earlier, const std::string& later) {
  return Sentence(
      Tr("%s und %s stimmen in keiner Überlappung überein: es sind Teile verschiedener Aufnahmen."),
      earlier, later);
}

}  // namespace morlint
