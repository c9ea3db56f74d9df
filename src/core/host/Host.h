#pragma once
// The one way the core reaches the outside world. The window, the command-line
// tool and the tests each implement it.

#include <cstdint>
#include <string>

#include "core/model/Seam.h"
#include "core/text/Translate.h"

namespace morlint {

// How much a log line matters; Detail is what a brief log leaves out (each
// time code met by a search).
enum class TSeverity { Detail, Info, Warning, Error };

class THost {
 public:
  virtual ~THost() = default;

  // One line of the log; an empty text is an empty line.
  virtual void Log(TSeverity severity, const std::string& text) = 0;
  void LogLine(const std::string& text) { Log(TSeverity::Info, text); }
  // How far the running command is, in bytes; total may be 0 when unknown.
  virtual void Progress(std::uint64_t done, std::uint64_t total) {
    (void)done;
    (void)total;
  }
  // True once the user asked to stop the running command. Looked at once per
  // read buffer and once per compared or copied block, so it must be cheap; a
  // host that cannot stop keeps the default.
  virtual bool StopRequested() const { return false; }
  // The seams of the running join as far as they are known: called when a
  // seam's kind or proof is found. A host that does not draw them ignores it.
  virtual void ShowSeams(const TSeamList& /*seams*/) {}
};

// Thrown at a stop check when a stop was asked for. It is not an error, so it
// derives from no error class: handlers that catch the scanner's errors let it
// pass, and the command that runs ends with "Der Vorgang wurde abgebrochen.".
struct TStopped {};

inline void CheckStop(const THost& host) {
  if (host.StopRequested()) throw TStopped();
}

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
