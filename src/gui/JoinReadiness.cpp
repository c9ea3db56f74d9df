#include "gui/JoinReadiness.h"

#include <QCoreApplication>

#include "core/target/TargetPolicy.h"
#include "core/text/ReasonText.h"
#include "gui/FileNames.h"

namespace morlint {

TJoinBlocker JoinBlocker(const TSourceList& sources, const TSeamList& seams,
                         const QString& target) {
  const TChainCheck chain = CheckSources(sources);
  QString chainText = ShownText(ChainFaultText(sources, chain));
  if (chain)
    for (std::size_t i = 0; i < seams.size(); ++i)
      if (seams[i].Kind == TSeamKind::Gap) {
        chainText = ShownText(GapBlockerText(i));
        break;
      }
  const bool joinable = chainText.isEmpty();
  const QString chainFault = chain.Fault == TChainFault::TooFewParts ? QString() : chainText;
  // The window's own words for an empty target: they name the button to press.
  if (target.isEmpty())
    return {
        QCoreApplication::translate("JoinReadiness", "Zuerst mit „MPEG“ eine Zieldatei wählen."),
        chainFault};
  if (!joinable) return {chainText, chainFault};
  const std::string name = FileNameBytes(target);
  return {ShownText(TargetFaultText(CheckTarget(name, sources), name)), {}};
}

}  // namespace morlint
