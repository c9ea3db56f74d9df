#include "core/Commands.h"

#include "core/GopScanner.h"
#include "core/Host.h"
#include "core/Sources.h"

namespace morlint {

namespace {

std::string ProblemLine(TSurveyProblem problem) {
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
  return {};
}

}  // namespace

TAddOutcome AddSourceFile(TSession& session, const std::string& fileName, THost& host,
                          const std::function<void()>& beforeSurvey) {
  if (!AppendSource(session.Sources, host)) return TAddOutcome::ListFull;
  host.LogLine("Quelldatei: " + fileName);
  host.LogLine(RuleLine);
  host.LogLine("Hole Timecodes. Bitte warten ...");
  if (beforeSurvey) beforeSurvey();

  TSurveyProblem problem = TSurveyProblem::None;
  try {
    session.Sources.back() = SurveySource(fileName, host, &problem);
  } catch (const EStopped&) {
    session.Sources.pop_back();
    host.LogLine(StoppedLine);
    host.LogLine("");
    return TAddOutcome::Stopped;
  }
  const TSourceEntry& surveyed = session.Sources.back();
  host.LogLine("Erster Timecode : " + surveyed.FirstTimecode + " bei " +
               std::to_string(surveyed.FirstPos));
  host.LogLine("Letzter Timecode: " + surveyed.LastTimecode + " bei " +
               std::to_string(surveyed.LastPos));
  if (problem != TSurveyProblem::None) host.LogLine(ProblemLine(problem));
  host.LogLine("");
  SortSources(session.Sources);
  return TAddOutcome::Added;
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
  host.LogLine("Zieldatei: " + session.TargetFile);
  host.LogLine("");
}

void RemoveSourceFile(TSession& session, std::size_t index, THost& host) {
  if (index >= session.Sources.size()) return;
  host.LogLine(session.Sources[index].FileName + " aus der Liste der Quelldateien gelöscht.");
  host.LogLine("");
  RemoveSource(session.Sources, index);
}

}  // namespace morlint
