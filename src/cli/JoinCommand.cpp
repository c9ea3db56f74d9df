#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "cli/Arguments.h"
#include "cli/CliCommands.h"
#include "cli/ConsoleHost.h"
#include "cli/Escape.h"
#include "cli/JoinOutcomeText.h"
#include "cli/ReportJson.h"
#include "cli/Signals.h"
#include "cli/Usage.h"
#include "core/commands/Commands.h"
#include "core/commands/RunJoin.h"
#include "core/model/Sources.h"
#include "core/text/ErrorText.h"
#include "core/text/Translate.h"

namespace morlint {

namespace {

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

// Standard error always names the part and the reason; --json also puts them
// in its object on standard output.
int Finish(const TCommandLine& line, const TSession& session, const TJoinReport* report,
           const std::string& key, const std::vector<std::string>& texts, int exitCode,
           TConsoleHost& host) {
  host.EndProgress(key);
  std::fflush(stdout);
  for (const std::string& text : texts) ReportLine(text);
  if (line.Json) std::fputs(JoinJson(session, report, key, texts, exitCode).c_str(), stdout);
  return exitCode;
}

}  // namespace

// Does what the window does: Add for every file in the given order, the target
// command, and the join when the sources form a chain. TARGET is the exact path
// written; the window's extension rule belongs to its save dialog.
int RunJoinCommand(const std::vector<std::string>& args) {
  const TCommandLine line = ParseCommandLine(args, "join", true, true, true);
  if (line.Help) {
    std::fputs(UsageText("join").c_str(), stdout);
    return 0;
  }
  if (!line.HaveTarget) throw TUsageError(Tr("join braucht -o ZIEL"));
  CheckTargetPath(line.Target);
  if (line.Operands.empty()) throw TUsageError(Tr("join braucht mindestens eine DATEI"));

  const auto host = HostFor(line);
  TSession session;
  session.TargetFile = line.Target;
  session.KeepExistingTarget = line.NoClobber;
  for (const std::string& file : line.Operands) {
    const TAddOutcome added = AddSourceFile(session, file, *host);
    if (added == TAddOutcome::Stopped)
      return Finish(line, session, nullptr, "stopped", {}, StoppedExitCode(), *host);
    if (added != TAddOutcome::Added)
      return Finish(line, session, nullptr, "too_many_parts",
                    {Tr("zu viele Quelldateien; nichts wurde verbunden")}, 1, *host);
  }
  LogTargetFile(session, *host);
  host->Phase("search");
  // --strict and --no-clobber decide after the plan, before anything is written;
  // a target that comes during the copy is kept by the rename itself.
  bool targetExists = false;
  const TGoAhead goAhead = [&](const TJoinReport& planned) {
    struct stat st {};
    targetExists = line.NoClobber && ::stat(line.Target.c_str(), &st) == 0;
    if (targetExists || (line.Strict && !planned.AllProven())) return false;
    host->Phase("copy");
    return true;
  };
  try {
    const TJoinReport report = JoinSession(session, *host, goAhead);
    targetExists =
        targetExists || (line.NoClobber && report.Outcome == TJoinOutcome::CopyFailed &&
                         report.CopyFailure && report.CopyFailure->Code() == SystemError(EEXIST));
    if (targetExists)
      return Finish(line, session, &report, "target_exists",
                    {Sentence(Tr("%s existiert bereits; nichts wurde verbunden (--no-clobber)"),
                              Escaped(line.Target))},
                    1, *host);
    return Finish(line, session, &report, OutcomeKey(report), OutcomeTexts(session, report),
                  ExitCodeFor(report.Outcome), *host);
  } catch (const TError& error) {
    // A part that cannot be read, wherever it happens: the file and the reason.
    return Finish(line, session, nullptr, "read_failed", {ErrorText(error)}, 1, *host);
  }
}

}  // namespace morlint
