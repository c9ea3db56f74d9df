#include "gui/JoinReadiness.h"

#include "core/ReasonText.h"
#include "core/TargetPolicy.h"
#include "gui/FileNames.h"

namespace morlint {

TJoinBlocker JoinBlocker(const TSourceList& sources, const QString& target) {
  const TChainCheck chain = CheckSources(sources);
  const QString chainText = ShownText(ChainFaultText(sources, chain));
  const QString chainFault = chain.Fault == TChainFault::TooFewParts ? QString() : chainText;
  // The window's own words for an empty target: they name the button to press.
  if (target.isEmpty())
    return {QStringLiteral("Zuerst mit „MPEG“ eine Zieldatei wählen."), chainFault};
  if (!chain) return {chainText, chainFault};
  const std::string name = FileNameBytes(target);
  return {ShownText(TargetFaultText(CheckTarget(name, sources), name)), {}};
}

}  // namespace morlint
