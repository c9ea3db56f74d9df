#include "core/text/SurveyNarrator.h"

#include "core/text/ErrorText.h"
#include "core/text/LogWords.h"
#include "core/text/ReasonText.h"
#include "core/text/TimecodeText.h"
#include "core/text/Translate.h"

namespace morlint {

namespace {

// What a survey found is a detail of the log: a part's problem reaches the
// user with the refusal it causes.
void Detail(THost& host, const std::string& text) { host.Log(TSeverity::Detail, text); }

}  // namespace

void NarrateSurveyStart(const std::string& fileName, THost& host) {
  Detail(host, Sentence(Tr("Quelldatei: %s"), fileName));
  Detail(host, RuleLine);
  Detail(host, Tr("Hole Timecodes. Bitte warten ..."));
}

void NarrateSurvey(const TSourceEntry& entry, bool firstOrderedByClock, THost& host) {
  // TRANSLATORS: the colons of the two lines stand one below the other.
  Detail(host, Sentence(Tr("Erster Timecode : %s bei %s"), FirstTimecodeText(entry),
                        std::to_string(entry.FirstPos)));
  Detail(host, Sentence(Tr("Letzter Timecode: %s bei %s"), LastTimecodeText(entry),
                        std::to_string(entry.LastPos)));
  const TSurveyProblem problem = SurveyProblemOf(entry);
  if (problem != TSurveyProblem::None) Detail(host, SurveyProblemLine(entry));
  if (problem == TSurveyProblem::Unreadable && entry.Failure)
    Detail(host, ErrorText(*entry.Failure));
  if (firstOrderedByClock) Detail(host, ClockOrderLine());
  Detail(host, "");
}

void NarrateListFull(THost& host) {
  host.Log(TSeverity::Error, Tr("Es können höchstens 256 Quelldateien verbunden werden."));
}

void NarrateSurveyStopped(THost& host) {
  host.LogLine(Tr(StoppedLine));
  Detail(host, "");
}

}  // namespace morlint
