#include "gui/JoinReadiness.h"

#include <cstdint>
#include <optional>

#include "core/Errors.h"
#include "core/TimecodeText.h"

namespace morlint {

namespace {

QString Name(const TSourceEntry& entry) { return QString::fromStdString(entry.FileName); }

// Compared as CheckSources compares them: unsigned 32-bit counts.
std::optional<std::uint32_t> Frames(const std::string& timecode) {
  try {
    return static_cast<std::uint32_t>(TimecodeToFrames(timecode));
  } catch (const EConvertError&) {
    return std::nullopt;
  }
}

QString NoTimecode(const TSourceEntry& entry) {
  return QStringLiteral("%1 hat keinen Timecode.").arg(Name(entry));
}

// The reason the pair `a`, `b` breaks the chain; empty when it does not.
QString PairBlocker(const TSourceEntry& a, const TSourceEntry& b) {
  // Each count is read where CheckSources first needs it, so the part named is
  // the one it would have failed on.
  const std::optional<std::uint32_t> aLast = Frames(a.LastTimecode);
  if (!aLast) return NoTimecode(a);
  const std::optional<std::uint32_t> bFirst = Frames(b.FirstTimecode);
  if (!bFirst) return NoTimecode(b);
  if (*aLast < *bFirst)
    return QStringLiteral("Zwischen %1 und %2 fehlt ein Stück: die Teile überlappen nicht.")
        .arg(Name(a), Name(b));
  const std::optional<std::uint32_t> aFirst = Frames(a.FirstTimecode);
  if (!aFirst) return NoTimecode(a);
  if (*aFirst == *bFirst)
    return QStringLiteral("%1 und %2 beginnen mit demselben Timecode.").arg(Name(a), Name(b));
  const std::optional<std::uint32_t> bLast = Frames(b.LastTimecode);
  if (!bLast) return NoTimecode(b);
  if (!(*aLast < *bLast))
    return QStringLiteral("%2 reicht nicht weiter als %1.").arg(Name(a), Name(b));
  return {};
}

}  // namespace

QString JoinBlocker(const TSourceList& sources, bool hasTarget) {
  if (!hasTarget) return QStringLiteral("Zuerst mit „MPEG“ eine Zieldatei wählen.");
  if (sources.size() < 2) return QStringLiteral("Mindestens zwei Teile hinzufügen.");
  for (std::size_t i = 0; i + 1 < sources.size(); ++i) {
    const QString blocker = PairBlocker(sources[i], sources[i + 1]);
    if (!blocker.isEmpty()) return blocker;
  }
  return {};
}

}  // namespace morlint
