#include "core/Join.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/Copier.h"
#include "core/FileSize.h"
#include "core/GopScanner.h"
#include "core/Host.h"

namespace morlint {

namespace {

std::string Decimal(std::uint64_t value) { return std::to_string(value); }

// Bytes counted for a range from `first` to `last` inclusive; a range that
// starts behind its end counts nothing.
std::uint64_t RangeLength(std::uint64_t first, std::uint64_t last) {
  return last + 1 > first ? last + 1 - first : 0;
}

// Where the part `entry` is copied from: just after the GOP header whose time
// code is the last one of `before`. Nothing when it holds no such header.
std::optional<std::uint64_t> FindSeam(const TSourceEntry& before, const TSourceEntry& entry,
                                      THost& host) {
  host.LogLine("Suche Timecode " + before.LastTimecode);
  host.LogLine("");
  const std::uint64_t seam = FindTimecode(entry.FileName, before.LastTimecode, host);
  if (seam == 0) return std::nullopt;
  host.LogLine("Gefunden bei: " + Decimal(seam));
  // The byte after the seam header normally comes from the part before. When
  // that part ends right after its last header it has no such byte, so this
  // part gives it: start one byte earlier.
  const bool beforeEndsShort = before.LastPos >= FileSizeBytes(before.FileName);
  return beforeEndsShort ? seam - 1 : seam;
}

// Logs the ranges and the expected size; returns the expected size in bytes.
// The last range is counted to the file size inclusive, one byte more than it holds.
std::uint64_t LogPlan(const TJoinPlan& plan, THost& host) {
  host.LogLine("Kopiert werden:");
  host.LogLine(RuleLine);
  std::uint64_t total = 0;
  for (const TCopyRange& range : plan) {
    host.LogLine("Byte: " + Decimal(range.First) + " bis " + Decimal(range.Last));
    total += RangeLength(range.First, range.Last);
  }
  host.LogLine("");
  host.LogLine("Voraussichtliche Größe: " + Decimal(total / 1024) + " kb");
  return total;
}

TJoinOutcome Join(const TSession& session, THost& host) {
  const TSourceList& sources = session.Sources;
  host.LogLine("Analyse Timecodes");
  host.LogLine(RuleLine);

  TJoinPlan plan;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const TSourceEntry& entry = sources[i];
    host.LogLine("Datei " + Decimal(i + 1) + ": " + entry.FileName);
    std::uint64_t first = 0;
    if (i == 0) {
      host.LogLine("Erster Timecode : " + entry.FirstTimecode + " bei " + Decimal(entry.FirstPos));
    } else {
      const std::optional<std::uint64_t> seam = FindSeam(sources[i - 1], entry, host);
      if (!seam) {
        host.LogLine("Der Timecode wurde nicht gefunden. Der Vorgang wird abgebrochen.");
        return TJoinOutcome::SeamNotFound;
      }
      first = *seam;
    }
    host.LogLine("");
    const bool last = i + 1 == sources.size();
    plan.push_back(
        {entry.FileName, first, last ? FileSizeBytes(entry.FileName) : entry.LastPos, last});
  }

  const std::uint64_t total = LogPlan(plan, host);
  // Below 1 KiB the maximum would fall under the minimum and the gauge refuse it.
  TGauge& gauge = host.Gauge();
  gauge.SetMaxValue(std::max<std::int64_t>(0, static_cast<std::int64_t>(total / 1024) - 1));
  gauge.SetMinValue(0);
  gauge.SetProgress(0);

  host.LogLine("");
  host.LogLine("Kopieren");
  host.LogLine(RuleLine);
  const TJoinOutcome copied = CopyRanges(plan, session.TargetFile, host);
  if (copied != TJoinOutcome::Completed) return copied;  // nothing was created

  host.LogLine("");
  // The name may have changed while the copy ran; the file named now is measured.
  host.LogLine("Größe der erstellten Datei: " + Decimal(FileSizeKB(session.TargetFile)) + " kB");
  return copied;
}

}  // namespace

TJoinOutcome RunJoin(const TSession& session, THost& host) {
  try {
    return Join(session, host);
  } catch (const EStopped&) {
    host.LogLine(StoppedLine);
    return TJoinOutcome::Stopped;
  }
}

}  // namespace morlint
