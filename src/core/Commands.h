#pragma once
// The commands shared by the window and the command-line tool. Both call these
// and add no list or join logic of their own.

#include <cstddef>
#include <functional>
#include <string>

#include "Host.h"
#include "Session.h"

// Add, after the user chose `fileName`: appends an entry, logs "Quelldatei: ...",
// calls `beforeSurvey` (the window disables its buttons), surveys the file,
// logs its time codes and sorts the list. False when the list was full.
bool AddSourceFile(TSession& session, const std::string& fileName, THost& host,
                   const std::function<void()>& beforeSurvey = {});

// The target name rule: an extension other than .mpg/.mpeg (any case) becomes .mpg.
std::string TargetFileName(const std::string& chosen);

// Logs "Zieldatei: " with the session's target, then an empty line.
void LogTargetFile(const TSession& session, THost& host);

// Remove: logs "<name> aus der Liste der Quelldateien gelöscht." and removes the entry.
void RemoveSourceFile(TSession& session, std::size_t index, THost& host);

enum class TJoinOutcome {
  Completed,      // "Kopieren abgeschlossen."
  SeamNotFound,   // a source did not hold its seam; nothing was written
  TargetRefused,  // no target name, or the target is one of the sources; nothing was written
  CopyFailed,     // "Beim Kopieren ist ein Fehler aufgetreten." (short write, failed
                  // close, or a part that has become shorter than its range)
};

// The join run behind "Kopieren". Reads session.TargetFile when the target is
// created, so a name changed during the search takes effect.
TJoinOutcome RunJoin(TSession& session, THost& host);
