#include "core/text/SurveyNarrator.h"

#include "core/text/ErrorText.h"
#include "core/text/LogWords.h"
#include "core/text/ReasonText.h"
#include "core/text/TimecodeText.h"
#include "core/text/Translate.h"

namespace morlint {

void NarrateSurveyStart(const std::string& fileName, THost& host) {
  host.LogLine(Sentence(Tr("Quelldatei: %s"), fileName));
  host.LogLine(RuleLine);
  host.LogLine(Tr("Hole Timecodes. Bitte warten ..."));
}

void NarrateSurvey(const TSourceEntry& entry, bool firstOrderedByClock, THost& host) {
  // TRANSLATORS: the colons of the two lines stand one below the other.
  host.LogLine(Sentence(Tr("Erster Timecode : %s bei %s"), FirstTimecodeText(entry),
                        std::to_string(entry.FirstPos)));
  host.LogLine(Sentence(Tr("Letzter Timecode: %s bei %s"), LastTimecodeText(entry),
                        std::to_string(entry.LastPos)));
  const TSurveyProblem problem = SurveyProblemOf(entry);
  if (problem != TSurveyProblem::None) host.LogLine(SurveyProblemLine(entry));
  if (problem == TSurveyProblem::Unreadable && entry.Failure)
    host.LogLine(ErrorText(*entry.Failure));
  if (firstOrderedByClock) host.LogLine(ClockOrderLine());
  host.LogLine("");
}

void NarrateListFull(THost& host) {
  host.LogLine(Tr("Es können höchstens 256 Quelldateien verbunden werden."));
}

void NarrateSurveyStopped(THost& host) {
  host.LogLine(Tr(StoppedLine));
  host.LogLine("");
}

}  // namespace morlint
