#pragma once
// The list commands shared by the window and the command-line tool. Both call
// these and add no list logic of their own; the join is in Join.h.

#include <cstddef>
#include <functional>
#include <string>

#include "core/host/Host.h"
#include "core/model/Session.h"

namespace morlint {

enum class TAddOutcome {
  Added,
  ListFull,  // refused and logged; the list is unchanged
  Stopped,   // the survey was stopped; the list is unchanged
};

// Add, after the user chose `fileName`: appends an entry, logs "Quelldatei: ...",
// calls `beforeSurvey` (the window disables its buttons), surveys the file,
// logs its time codes (and why one is missing, with the cause when the file
// could not be read) and sorts the list.
TAddOutcome AddSourceFile(TSession& session, const std::string& fileName, THost& host,
                          const std::function<void()>& beforeSurvey = {});

// Surveys a part as Add does: a file that cannot be read gives an entry
// without time codes that keeps the cause (both time codes "Kein" when the
// file is missing, an empty first one otherwise). TStopped passes on.
TSourceEntry SurveyPart(const std::string& fileName, THost& host);

// The parts whose file is no longer the one surveyed (replaced, cut, grown,
// rewritten, gone) are taken out and added again, as Add does, with its log.
// Returns how many. TStopped passes on.
std::size_t ResurveyChangedParts(TSession& session, THost& host);

// Logs "Zieldatei: " with the session's target, then an empty line.
void LogTargetFile(const TSession& session, THost& host);

// Remove: logs "<name> aus der Liste der Quelldateien gelöscht." and removes the entry.
void RemoveSourceFile(TSession& session, std::size_t index, THost& host);

}  // namespace morlint
