#include "gui/JoinReadiness.h"

#include <QCoreApplication>

#include "core/target/TargetPolicy.h"
#include "core/text/ReasonText.h"
#include "gui/FileNames.h"

namespace morlint {

TJoinBlocker JoinBlocker(const TSourceList& sources, const std::optional<TSeamList>& seams,
                         const QString& target) {
  const TChainCheck chain = CheckSources(sources);
  QString chainText = ShownText(ChainFaultText(sources, chain));
  // Until the preview has read the seams, a gap may be among them.
  const bool reading = chain && !seams;
  if (reading)
    chainText = QCoreApplication::translate("JoinReadiness", "Die Nähte werden noch gelesen …");
  if (chain && seams)
    for (std::size_t i = 0; i < seams->size(); ++i)
      if ((*seams)[i].Kind == TSeamKind::Gap) {
        chainText = ShownText(GapBlockerText(i));
        break;
      }
  const bool joinable = chainText.isEmpty();
  const QString chainFault =
      chain.Fault == TChainFault::TooFewParts || reading ? QString() : chainText;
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
