#include <cstdio>
#include <string>

#include "cli/Arguments.h"
#include "cli/CliCommands.h"
#include "cli/ConsoleHost.h"
#include "cli/Signals.h"
#include "cli/Usage.h"
#include "core/commands/Commands.h"
#include "core/commands/RunJoin.h"
#include "core/model/Sources.h"
#include "core/text/ReasonText.h"
#include "core/text/Translate.h"

namespace morlint {

namespace {

int ExitCodeFor(TJoinOutcome outcome) {
  switch (outcome) {
    case TJoinOutcome::Completed:
      return 0;
    case TJoinOutcome::CompletedUnproven:
      std::fprintf(stderr, "morlint-cli: %s\n",
                   Tr("verbunden, aber die Überlappung einer Naht beweist sie nicht; die Teile "
                      "sind vielleicht keine Schnitte eines Stroms"));
      return 4;
    case TJoinOutcome::Stopped:
      return StoppedExitCode();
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
  const TCommandLine line = ParseCommandLine(args, "join", true);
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
  const TJoinOutcome outcome = RunJoin(session, host);
  std::fflush(stdout);
  if (outcome == TJoinOutcome::NotAChain)
    ReportLine(ChainFaultText(session.Sources, CheckSources(session.Sources)));
  return ExitCodeFor(outcome);
}

}  // namespace morlint
