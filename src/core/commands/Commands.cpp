#include "core/commands/Commands.h"

#include <algorithm>

#include "core/host/Host.h"
#include "core/io/Error.h"
#include "core/io/FileIO.h"
#include "core/model/Sources.h"
#include "core/scan/ClockSurvey.h"
#include "core/scan/GopScanner.h"
#include "core/text/ErrorText.h"
#include "core/text/ReasonText.h"
#include "core/text/Translate.h"

namespace morlint {

TSourceEntry SurveyPart(const std::string& fileName, THost& host) {
  try {
    TSourceEntry entry = SurveySource(fileName, host);
    if (NeedsClock(entry)) SurveyClock(entry, host);
    return entry;
  } catch (const TError& error) {
    TSourceEntry entry{fileName, NoTimecode, 0, NoTimecode, 0, error.Code(), {}, {}, {}};
    if (SurveyProblemOf(entry) != TSurveyProblem::Missing) entry.FirstTimecode.clear();
    return entry;
  }
}

TAddOutcome AddSourceFile(TSession& session, const std::string& fileName, THost& host,
                          const std::function<void()>& beforeSurvey) {
  if (!AppendSource(session.Sources, host)) return TAddOutcome::ListFull;
  host.LogLine(Sentence(Tr("Quelldatei: %s"), fileName));
  host.LogLine(RuleLine);
  host.LogLine(Tr("Hole Timecodes. Bitte warten ..."));
  if (beforeSurvey) beforeSurvey();

  try {
    session.Sources.back() = SurveyPart(fileName, host);
  } catch (const TStopped&) {
    session.Sources.pop_back();
    host.LogLine(Tr(StoppedLine));
    host.LogLine("");
    return TAddOutcome::Stopped;
  }
  const TSourceEntry& surveyed = session.Sources.back();
  // "Kein" where there is none: shown in the language of the log.
  const auto shown = [](const std::string& timecode) {
    return timecode == NoTimecode ? Tr(NoTimecode) : timecode;
  };
  // TRANSLATORS: the colons of the two lines stand one below the other.
  host.LogLine(Sentence(Tr("Erster Timecode : %s bei %s"), shown(surveyed.FirstTimecode),
                        std::to_string(surveyed.FirstPos)));
  host.LogLine(Sentence(Tr("Letzter Timecode: %s bei %s"), shown(surveyed.LastTimecode),
                        std::to_string(surveyed.LastPos)));
  const TSurveyProblem problem = SurveyProblemOf(surveyed);
  if (problem != TSurveyProblem::None) host.LogLine(SurveyProblemLine(surveyed));
  if (problem == TSurveyProblem::Unreadable)
    host.LogLine(ErrorText(TError(surveyed.Cause, surveyed.FileName)));
  // Said once, for the list's first part ordered by its clock.
  if (OrderedByClock(surveyed) &&
      std::count_if(session.Sources.begin(), session.Sources.end(), OrderedByClock) == 1)
    host.LogLine(ClockOrderLine());
  host.LogLine("");
  SortSources(session.Sources);
  return TAddOutcome::Added;
}

namespace {

bool ChangedSinceSurvey(const TSourceEntry& entry) {
  if (!entry.Identity) return false;
  try {
    return TOpenFile(entry.FileName).OpenedAs() != *entry.Identity;
  } catch (const TError&) {
    return true;  // gone or unreadable: the new survey says why
  }
}

}  // namespace

std::size_t ResurveyChangedParts(TSession& session, THost& host) {
  std::vector<std::string> changed;
  for (std::size_t i = session.Sources.size(); i-- > 0;)
    if (ChangedSinceSurvey(session.Sources[i])) {
      changed.insert(changed.begin(), session.Sources[i].FileName);
      RemoveSource(session.Sources, i);
    }
  for (const std::string& name : changed) AddSourceFile(session, name, host);
  return changed.size();
}

std::string TargetFileName(const std::string& chosen) {
  const std::size_t nameStart = chosen.find_last_of('/') + 1;  // 0 when there is no folder
  const std::size_t dot = chosen.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && dot >= nameStart;
  const std::string stem = hasExtension ? chosen.substr(0, dot) : chosen;
  std::string extension = hasExtension ? chosen.substr(dot) : std::string();
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (extension == ".mpeg" || extension == ".mpg") return chosen;  // keeps its case
  return stem + ".mpg";
}

void LogTargetFile(const TSession& session, THost& host) {
  host.LogLine(Sentence(Tr("Zieldatei: %s"), session.TargetFile));
  host.LogLine("");
}

void RemoveSourceFile(TSession& session, std::size_t index, THost& host) {
  if (index >= session.Sources.size()) return;
  host.LogLine(
      Sentence(Tr("%s aus der Liste der Quelldateien gelöscht."), session.Sources[index].FileName));
  host.LogLine("");
  RemoveSource(session.Sources, index);
}

}  // namespace morlint
