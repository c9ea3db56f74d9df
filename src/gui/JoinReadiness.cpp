#include "gui/JoinReadiness.h"

#include "core/ReasonText.h"
#include "core/TargetPolicy.h"

namespace morlint {

TJoinBlocker JoinBlocker(const TSourceList& sources, const QString& target) {
  const TChainCheck chain = CheckSources(sources);
  const QString chainText = QString::fromStdString(ChainFaultText(sources, chain));
  const QString chainFault = chain.Fault == TChainFault::TooFewParts ? QString() : chainText;
  // The window's own words for an empty target: they name the button to press.
  if (target.isEmpty())
    return {QStringLiteral("Zuerst mit „MPEG“ eine Zieldatei wählen."), chainFault};
  if (!chain) return {chainText, chainFault};
  const std::string name = target.toStdString();
  const QString targetFault =
      QString::fromStdString(TargetFaultText(CheckTarget(name, sources), name));
  return {targetFault, targetFault};
}

}  // namespace morlint
