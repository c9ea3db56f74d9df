#include "core/Commands.h"

#include "core/GopScanner.h"
#include "core/Host.h"
#include "core/Sources.h"

namespace morlint {

bool AddSourceFile(TSession& session, const std::string& fileName, THost& host,
                   const std::function<void()>& beforeSurvey) {
  if (!AppendSource(session.Sources, host)) return false;
  host.LogLine("Quelldatei: " + fileName);
  host.LogLine(RuleLine);
  host.LogLine("Hole Timecodes. Bitte warten ...");
  if (beforeSurvey) beforeSurvey();

  const TSourceEntry surveyed = SurveySource(fileName, host);
  session.Sources.back() = surveyed;

  host.LogLine("Erster Timecode : " + surveyed.FirstTimecode + " bei " +
               std::to_string(surveyed.FirstPos));
  host.LogLine("Letzter Timecode: " + surveyed.LastTimecode + " bei " +
               std::to_string(surveyed.LastPos));
  host.LogLine("");
  SortSources(session.Sources);
  return true;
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
