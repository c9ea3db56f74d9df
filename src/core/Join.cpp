// The join run behind "Kopieren".

#include <algorithm>
#include <cstdint>

#include "Commands.h"
#include "Copier.h"
#include "Gemein.h"
#include "mpeg2.h"

namespace {

std::string Decimal(std::uint64_t value) { return std::to_string(value); }

// Bytes counted for a range that runs from `start` to `end` inclusive; a range
// that starts behind its end counts nothing.
std::uint64_t RangeLength(std::uint64_t start, std::uint64_t end) {
  return end + 1 > start ? end + 1 - start : 0;
}

}  // namespace

TJoinOutcome RunJoin(TSession& session, THost& host) {
  TSources& sources = session.Sources;
  host.LogLine("Analyse Timecodes");
  host.LogLine(RuleLine);

  for (std::size_t i = 0; i < sources.size(); ++i) {
    TTimecodes& entry = sources[i];
    host.LogLine("Datei " + Decimal(i + 1) + ": " + entry.FileName);
    if (i == 0) {
      entry.StartPos = 0;
      host.LogLine("Erster Timecode : " + entry.FirstTimecode + " bei " + Decimal(entry.FirstPos));
    } else {
      const TTimecodes& before = sources[i - 1];
      host.LogLine("Suche Timecode " + before.LastTimecode);
      host.LogLine("");
      const std::uint64_t seam = FindTimecode(entry.FileName, before.LastTimecode, host);
      if (seam == 0) {
        host.LogLine("Der Timecode wurde nicht gefunden. Der Vorgang wird abgebrochen.");
        return TJoinOutcome::SeamNotFound;
      }
      host.LogLine("Gefunden bei: " + Decimal(seam));
      // The byte after the seam header normally comes from the part before. When
      // that part ends right after its last header it has no such byte, so this
      // part gives it: start one byte earlier.
      const bool beforeEndsShort = before.LastPos >= FileSizeBytes(before.FileName);
      entry.StartPos = beforeEndsShort ? seam - 1 : seam;
    }
    host.LogLine("");
  }

  host.LogLine("Kopiert werden:");
  host.LogLine(RuleLine);
  std::uint64_t total = 0;
  for (std::size_t j = 0; j < sources.size(); ++j) {
    const TTimecodes& entry = sources[j];
    const bool last = j + 1 == sources.size();
    // The last range is counted to the file size inclusive, one byte more than it holds.
    const std::uint64_t end = last ? FileSizeBytes(entry.FileName) : entry.LastPos;
    host.LogLine("Byte: " + Decimal(entry.StartPos) + " bis " + Decimal(end));
    total += RangeLength(entry.StartPos, end);
  }
  host.LogLine("");
  host.LogLine("Voraussichtliche Größe: " + Decimal(total / 1024) + " kb");

  // Below 1 KiB the maximum would fall under the minimum and the gauge refuse it.
  TGauge& gauge = host.Gauge();
  gauge.SetMaxValue(std::max<std::int64_t>(0, static_cast<std::int64_t>(total / 1024) - 1));
  gauge.SetMinValue(0);
  gauge.SetProgress(0);

  host.LogLine("");
  host.LogLine("Kopieren");
  host.LogLine(RuleLine);
  const TCopyOutcome copied = CopySources(session, host);
  if (copied == TCopyOutcome::TargetRefused) return TJoinOutcome::TargetRefused;

  host.LogLine("");
  // The name may have changed while the copy ran; the file named now is measured.
  host.LogLine("Größe der erstellten Datei: " + Decimal(FileSizeKB(session.TargetFile)) + " kB");
  return copied == TCopyOutcome::Completed ? TJoinOutcome::Completed : TJoinOutcome::CopyFailed;
}
