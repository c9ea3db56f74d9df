#include <cstdio>
#include <string>

#include "cli/Arguments.h"
#include "cli/CliCommands.h"
#include "cli/ConsoleHost.h"
#include "cli/RepairJson.h"
#include "cli/Signals.h"
#include "cli/Usage.h"
#include "core/commands/Repair.h"
#include "core/text/RepairNarrator.h"
#include "core/text/Translate.h"

namespace morlint {

namespace {

int ExitCodeFor(TRepairOutcome outcome) {
  switch (outcome) {
    case TRepairOutcome::Repaired:
      return 0;
    case TRepairOutcome::DamageLeft:
      return 4;
    case TRepairOutcome::Stopped:
      return StoppedExitCode();
    case TRepairOutcome::Unsupported:
    case TRepairOutcome::Different:
    case TRepairOutcome::TooFew:
    case TRepairOutcome::Failed:
      break;
  }
  return 1;
}

}  // namespace

// One target from two or more copies of one recording, each place where they
// differ taken from a copy that holds it undamaged.
int RunRepairCommand(const std::vector<std::string>& args) {
  const TCommandLine line = ParseCommandLine(args, "repair", true, false, true);
  if (line.Help) {
    std::fputs(UsageText("repair").c_str(), stdout);
    return 0;
  }
  if (!line.HaveTarget) throw TUsageError(Tr("repair braucht -o ZIEL"));
  CheckTargetPath(line.Target);
  if (line.Operands.size() < 2) throw TUsageError(Tr("repair braucht mindestens zwei KOPIEn"));

  const auto host = HostFor(line);
  host->Phase("repair");
  const TRepairReport report = RepairCopies(line.Operands, line.Target, *host);
  const int exitCode = ExitCodeFor(report.Outcome);
  host->EndProgress(exitCode == 0 ? "repaired" : exitCode == 4 ? "damage_left" : "refused");
  std::fflush(stdout);
  // The log leaves an error's line out: it goes to standard error, as a join's does.
  if (exitCode != 0 && exitCode != 4) ReportLine(RepairEndText(report));
  if (line.Json) std::fputs(RepairJson(report, exitCode).c_str(), stdout);
  return exitCode;
}

}  // namespace morlint
