#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "cli/Arguments.h"
#include "cli/CliCommands.h"
#include "cli/ConsoleHost.h"
#include "cli/Escape.h"
#include "cli/Signals.h"
#include "cli/Usage.h"
#include "core/commands/Commands.h"
#include "core/commands/RunJoin.h"
#include "core/model/Sources.h"
#include "core/text/JoinNarrator.h"
#include "core/text/ReasonText.h"
#include "core/text/Translate.h"

namespace morlint {

namespace {

// Each seam that is not proven, by name and reason, then what became of the join.
void ReportUnprovenSeams(const TSession& session, const TJoinReport& report) {
  for (const std::string& text : UnprovenSeamTexts(session.Sources, report)) ReportLine(text);
  if (report.Outcome == TJoinOutcome::Declined)
    ReportLine(Tr("--strict: nicht jede Naht ist bewiesen; nichts wurde verbunden"));
  else
    ReportLine(
        Tr("verbunden, aber nicht jede Naht ist bewiesen; die Teile sind vielleicht keine "
           "Schnitte eines Stroms"));
}

int ExitCodeFor(TJoinOutcome outcome) {
  switch (outcome) {
    case TJoinOutcome::Completed:
      return 0;
    case TJoinOutcome::CompletedUnproven:
      return 4;
    case TJoinOutcome::Stopped:
      return StoppedExitCode();
    case TJoinOutcome::Declined:
    case TJoinOutcome::NotAChain:
    case TJoinOutcome::SeamNotFound:
    case TJoinOutcome::Gap:
    case TJoinOutcome::TargetRefused:
    case TJoinOutcome::PartChanged:
    case TJoinOutcome::CopyFailed:
      break;
  }
  return 1;
}

}  // namespace

// Does what the window does: Add for every file in the given order, the target
// command, and the join when the sources form a chain. TARGET is the exact path
// written; the window's extension rule belongs to its save dialog.
int RunJoinCommand(const std::vector<std::string>& args) {
  const TCommandLine line = ParseCommandLine(args, "join", true, true);
  if (line.Help) {
    std::fputs(UsageText("join").c_str(), stdout);
    return 0;
  }
  if (!line.HaveTarget) throw TUsageError(Tr("join braucht -o ZIEL"));
  CheckTargetPath(line.Target);
  if (line.Operands.empty()) throw TUsageError(Tr("join braucht mindestens eine DATEI"));

  TConsoleHost host;
  TSession session;
  for (const std::string& file : line.Operands) {
    const TAddOutcome added = AddSourceFile(session, file, host);
    if (added == TAddOutcome::Stopped) return StoppedExitCode();
    if (added != TAddOutcome::Added) {
      std::fflush(stdout);
      std::fprintf(stderr, "morlint-cli: %s\n",
                   Tr("zu viele Quelldateien; nichts wurde verbunden"));
      return 1;
    }
  }
  session.TargetFile = line.Target;
  LogTargetFile(session, host);
  // --strict and --no-clobber decide after the plan, before anything is written.
  bool targetExists = false;
  const TGoAhead goAhead = [&](const TJoinReport& planned) {
    struct stat st {};
    targetExists = line.NoClobber && ::stat(line.Target.c_str(), &st) == 0;
    return !targetExists && (!line.Strict || planned.AllProven());
  };
  const TJoinReport report = JoinSession(session, host, goAhead);
  std::fflush(stdout);
  if (targetExists) {
    std::fprintf(stderr, "morlint-cli: %s\n",
                 Sentence(Tr("%s existiert bereits; nichts wurde verbunden (--no-clobber)"),
                          Escaped(line.Target))
                     .c_str());
    return 1;
  }
  if (report.Outcome == TJoinOutcome::NotAChain)
    ReportLine(ChainFaultText(session.Sources, CheckSources(session.Sources)));
  if (report.Outcome == TJoinOutcome::CompletedUnproven || report.Outcome == TJoinOutcome::Declined)
    ReportUnprovenSeams(session, report);
  return ExitCodeFor(report.Outcome);
}

}  // namespace morlint
