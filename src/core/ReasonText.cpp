/*
 * Turns survey, chain, seam and target findings into the German lines shown to the user. Each
 * function maps one enum value or case to a sentence built from the file names it is given. Where
 * a value names no fault, or a kind that has no line, the text is empty.
 */
#include "core/ReasonText.h"

#include <cmath>

#include "core/ErrorText.h"

namespace morlint {

std::string SurveyProblemLine(TSurveyProblem problem) {
  switch (problem) {
    case TSurveyProblem::NoGopHeader:
      return "Kein GOP-Header gefunden.";
    case TSurveyProblem::Unreadable:
      return "Die Datei kann nicht gelesen werden.";
    case TSurveyProblem::Missing:
      return "Die Datei existiert nicht.";
    case TSurveyProblem::None:
      break;
  }
  // Reached for None and for any value outside the listed ones.
  return {};
}

std::string PartProblemText(const TSourceEntry& entry) {
  const TSurveyProblem problem = SurveyProblemOf(entry);
  if (problem == TSurveyProblem::None) return {};
  std::string why = SurveyProblemLine(problem);
  // Only an unreadable part carries a cause, giving for example "x.mpg hat keinen Timecode: Die
  // Datei kann nicht gelesen werden (…)." with ErrorReason's text inside the parentheses.
  if (problem == TSurveyProblem::Unreadable) {
    why.pop_back();  // the cause goes before the full stop
    why += " (" + ErrorReason(entry.Cause) + ").";
  }
  return entry.FileName + " hat keinen Timecode: " + why;
}

std::string ChainFaultText(const TSourceList& sources, const TChainCheck& check) {
  // name(offset) indexes check.Index + offset. SameStart and NotLater read the part after Index,
  // so for them Index must be below size-1.
  const auto name = [&](std::size_t offset) { return sources[check.Index + offset].FileName; };
  switch (check.Fault) {
    case TChainFault::None:
      return {};
    case TChainFault::TooFewParts:
      return "Mindestens zwei Teile hinzufügen.";
    case TChainFault::NoTimecode:
      return PartProblemText(sources[check.Index]);
    case TChainFault::SameStart:
      // The wording depends on OrderedByClock for the first part of the pair: the same system
      // time, or the same time code.
      if (OrderedByClock(sources[check.Index]))
        return name(0) + " und " + name(1) + " beginnen zur selben Systemzeit.";
      return name(0) + " und " + name(1) + " beginnen mit demselben Timecode.";
    case TChainFault::NotLater:
      return name(1) + " liegt ganz in " + name(0) + " und bringt nichts hinzu.";
    // Names the first part of the list and the part at Index, not the part after it.
    case TChainFault::MixedClocks:
      return sources[0].FileName + " und " + name(0) +
             " lassen sich nicht verbinden: nur einer der beiden hat GOP-Timecodes.";
  }
  return {};
}

std::string GapText(const std::string& earlier, const std::string& later, const TSeam& seam,
                    bool tooShort) {
  const std::string between = "Zwischen " + earlier + " und " + later;
  // For every cause but Time, an overlap too short to check replaces the cause text. A time gap is
  // reported with its length even when tooShort is set.
  if (seam.Cause != TGapCause::Time && tooShort)
    return between + " ist die Überlappung zu kurz zum Prüfen.";
  std::string what;
  switch (seam.Cause) {
    case TGapCause::Time: {
      // One decimal with a decimal comma, as German writes it.
      const long tenths = std::lround(seam.MissingSeconds.value_or(0) * 10);
      what = tenths == 0 ? std::string("weniger als 0,1 Sekunden")
                         : "etwa " + std::to_string(tenths / 10) + "," +
                               std::to_string(tenths % 10) + " Sekunden";
      break;
    }
    case TGapCause::Packets:
      what = "die Paketfolge läuft nicht weiter";
      break;
    case TGapCause::Clock:
      what = "die Systemuhr läuft nicht weiter";
      break;
    case TGapCause::None:
    // No cause and an unknown cause share one line.
    case TGapCause::Unknown:
      what = "nichts zeigt, dass die Teile aneinander anschließen";
      break;
  }
  return between + " fehlt ein Stück: " + what + ".";
}

// `index` is the earlier part's 0-based position, shown counting from 1: index 0 gives "Teil 1 und
// Teil 2".
std::string GapBlockerText(std::size_t index) {
  return "Zwischen Teil " + std::to_string(index + 1) + " und Teil " + std::to_string(index + 2) +
         " fehlt ein Stück.";
}

// Only these two kinds have a line; every other kind gives an empty text.
std::string SeamKindLine(const TSeam& seam) {
  switch (seam.Kind) {
    case TSeamKind::OverlapAfterLastHeader:
      return "Die Überlappung liegt hinter dem letzten GOP-Header.";
    case TSeamKind::FollowsOn:
      return "Schließt lückenlos an: Paketfolge, Systemuhr und Timecode laufen weiter.";
    default:
      return {};
  }
}

std::string PartChangedText(const std::string& fileName) {
  return "Die Datei " + fileName + " hat sich seit dem Hinzufügen geändert.";
}

std::string TargetFaultText(TTargetFault fault, const std::string& target) {
  switch (fault) {
    case TTargetFault::None:
      return {};
    case TTargetFault::NoName:
      return "Keine Zieldatei angegeben.";
    case TTargetFault::EndsInSlash:
      return "Die Zieldatei " + target +
             " endet mit „/“: bitte den Pfad der Datei angeben, die geschrieben werden soll.";
    case TTargetFault::IsFolder:
      return "Die Zieldatei " + target +
             " ist ein Ordner: bitte den Pfad der Datei angeben, die geschrieben werden soll.";
    case TTargetFault::NotRegular:
      return "Die Zieldatei " + target +
             " ist keine gewöhnliche Datei (eine Pipe, ein Gerät oder ein Socket); ersetzt wird "
             "nur eine gewöhnliche Datei.";
    case TTargetFault::IsASource:
      return "Die Zieldatei ist eine der Quelldateien.";
    case TTargetFault::PlantedLink:
      return "Die Zieldatei " + target +
             " führt über eine symbolische Verknüpfung eines anderen Benutzers in einem "
             "öffentlichen Ordner; sie wird nicht verfolgt.";
  }
  return {};
}

std::string ClockOrderLine() {
  return "Kein GOP-Timecode: die Teile werden nach der Systemuhr geordnet.";
}

// The same two kinds as SeamKindLine, worded for parts ordered by the system clock, so the
// follow-on line leaves out the time code.
std::string ClockSeamLine(const TSeam& seam) {
  switch (seam.Kind) {
    case TSeamKind::OverlapAfterLastHeader:
      return "Der spätere Teil beginnt in den Bytes des früheren.";
    case TSeamKind::FollowsOn:
      return "Schließt lückenlos an: Paketfolge und Systemuhr laufen weiter.";
    default:
      return {};
  }
}

std::string DifferentRecordingsText(const std::string& earlier, const std::string& later) {
  return earlier + " und " + later +
         " stimmen in keiner Überlappung überein: es sind Teile verschiedener Aufnahmen.";
}

}  // namespace morlint
