#pragma once
// Words that several of the log's stories share, and the tests match.

#include <string>

#include "core/host/Host.h"
#include "core/text/Translate.h"

namespace morlint {

// Shown through Tr, as the constants below.
inline const std::string StoppedLine = TrNoop("Der Vorgang wurde abgebrochen.");

// Begins a line that the user must not miss: a seam that could not be proven.
inline const std::string WarningPrefix = TrNoop("Warnung: ");

// A log line as a host shows it: a warning begins with "Warnung: ".
inline std::string ShownLogLine(TSeverity severity, const std::string& text) {
  return severity == TSeverity::Warning ? Tr(WarningPrefix) + text : text;
}

// Logged under the headings of the log.
inline const std::string RuleLine(47, '-');

}  // namespace morlint
