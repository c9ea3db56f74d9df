/*
 * Adds, resurveys and removes the source parts of a session, and logs the target. AddSourceFile
 * surveys one file into a placeholder entry at the end of the list, narrates the result and then
 * sorts the list. ResurveyChangedParts takes out parts whose file changed and adds them again
 * through AddSourceFile.
 */
#include "core/commands/Commands.h"

#include <algorithm>
#include <utility>

#include "core/host/Host.h"
#include "core/io/Error.h"
#include "core/io/FileIO.h"
#include "core/model/Sources.h"
#include "core/scan/ClockSurvey.h"
#include "core/scan/GopScanner.h"
#include "core/text/SurveyNarrator.h"
#include "core/text/Translate.h"

namespace morlint {

TSourceEntry SurveyPart(const std::string& fileName, THost& host) {
  // A TError becomes a Failed entry naming the file; anything else raised passes on to the caller.
  try {
    TSourceEntry entry = SurveySource(fileName, host);
    if (NeedsClock(entry)) SurveyClock(entry, host);
    return entry;
  } catch (const TError& error) {
    TSourceEntry entry;
    entry.FileName = fileName;
    entry.Status = TSurveyStatus::Failed;
    entry.Failure = error;
    return entry;
  }
}

TAddOutcome AddSourceFile(TSession& session, const std::string& fileName, THost& host,
                          const std::function<void()>& beforeSurvey) {
  if (SourceListFull(session.Sources)) {
    NarrateListFull(host);
    return TAddOutcome::ListFull;
  }
  // The entry is in the list while its part is surveyed.
  session.Sources.emplace_back();
  NarrateSurveyStart(fileName, host);
  if (beforeSurvey) beforeSurvey();

  try {
    session.Sources.back() = SurveyPart(fileName, host);
  } catch (const TStopped&) {
    session.Sources.pop_back();
    NarrateSurveyStopped(host);
    return TAddOutcome::Stopped;
  }
  const TSourceEntry& surveyed = session.Sources.back();
  // Said once, for the list's first part ordered by its clock.
  const bool firstByClock =
      OrderedByClock(surveyed) &&
      std::count_if(session.Sources.begin(), session.Sources.end(), OrderedByClock) == 1;
  // firstByClock is true only when this part is the single entry ordered by its clock.
  NarrateSurvey(surveyed, firstByClock, host);
  // Sorting comes after narration because it may move the entry that `surveyed` refers to.
  SortSources(session.Sources);
  return TAddOutcome::Added;
}

namespace {

bool ChangedSinceSurvey(const TSourceEntry& entry) {
  // An entry without a recorded identity never counts as changed.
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
  // Walking backwards keeps the indices not yet visited valid after a removal, and inserting at
  // the front keeps the names in list order.
  for (std::size_t i = session.Sources.size(); i-- > 0;)
    if (ChangedSinceSurvey(session.Sources[i])) {
      changed.insert(changed.begin(), session.Sources[i].FileName);
      RemoveSource(session.Sources, i);
    }
  for (const std::string& name : changed) AddSourceFile(session, name, host);
  // The count is of the parts taken out, whether or not adding them again succeeded.
  return changed.size();
}

void LogTargetFile(const TSession& session, THost& host) {
  host.Log(TSeverity::Detail, Sentence(Tr("Zieldatei: %s"), session.TargetFile));
  host.Log(TSeverity::Detail, "");
}

void RemoveSourceFile(TSession& session, std::size_t index, THost& host) {
  if (index >= session.Sources.size()) return;
  host.LogLine(
      Sentence(Tr("%s aus der Liste der Quelldateien gelöscht."), session.Sources[index].FileName));
  host.LogLine("");
  // The name is logged before the entry it is read from is removed.
  RemoveSource(session.Sources, index);
}

}  // namespace morlint
