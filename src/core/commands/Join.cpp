#include "core/commands/Join.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/commands/Copier.h"
#include "core/host/Host.h"
#include "core/io/FileIO.h"
#include "core/io/FileSize.h"
#include "core/mpeg/TimecodeText.h"
#include "core/scan/GopScanner.h"
#include "core/seams/AdjacentSeam.h"
#include "core/seams/ClockSeam.h"
#include "core/seams/SeamProof.h"
#include "core/target/TargetPolicy.h"
#include "core/text/ReasonText.h"
#include "core/text/Translate.h"

namespace morlint {

namespace {

std::string Decimal(std::uint64_t value) { return std::to_string(value); }

// Bytes counted for a range from `first` to `last` inclusive; a range that
// starts behind its end counts nothing.
std::uint64_t RangeLength(std::uint64_t first, std::uint64_t last) {
  return last + 1 > first ? last + 1 - first : 0;
}

struct TFoundSeam {
  std::uint64_t First = 0;   // where the part is copied from
  bool Proven = false;       // enough of its overlap with the part before agrees (SeamProof.h)
  std::uint64_t Agreed = 0;  // the bytes that agree
};

// The later part begins no later than the earlier part's last GOP header, to the picture.
bool TimecodesOverlap(const TSourceEntry& earlier, const TSourceEntry& later) {
  const std::optional<std::int64_t> last = TimecodeOrder(earlier.LastTimecode);
  const std::optional<std::int64_t> first = TimecodeOrder(later.FirstTimecode);
  return last && first && *first <= *last;
}

// Bytes after the seam header that both parts hold: the dropped end of the
// part before against the part from the same header on.
std::uint64_t OverlapAfter(const TSourceEntry& before, std::uint64_t beforeSize,
                           std::uint64_t found, std::uint64_t entrySize) {
  const std::uint64_t dropped = beforeSize > before.LastPos ? beforeSize - before.LastPos : 0;
  const std::uint64_t held = entrySize > found - 1 ? entrySize - (found - 1) : 0;
  return std::min(dropped, held);
}

constexpr std::uint64_t GopHeaderLength = 8;

// Where the part `entry` is copied from: just after the GOP header whose time
// code is the last one of `before` and around which both parts agree. When no
// such header agrees, the first one with that time code, unproven. Nothing
// when the part holds no such header.
std::optional<TFoundSeam> FindSeam(const TSourceEntry& before, const TOpenFile& beforeFile,
                                   const TSourceEntry& entry, const TOpenFile& entryFile,
                                   THost& host) {
  host.LogLine(Sentence(Tr("Suche Timecode %s"), before.LastTimecode));
  host.LogLine("");
  TTimecodeSearch search(entryFile, before.LastTimecode, host);
  const std::uint64_t firstFound = search.Next();
  if (firstFound == 0) {
    search.LogPassedOver();
    return std::nullopt;
  }

  const std::uint64_t beforeSize = beforeFile.OpenedAs().Size;
  const std::uint64_t entrySize = entryFile.OpenedAs().Size;
  TOverlapProof proof(beforeFile, entryFile, host);
  TFoundSeam seam{firstFound, false, 0};
  std::uint64_t agreed = 0;  // by the seam, or the most by any candidate
  for (std::uint64_t found = firstFound; found != 0; found = search.Next()) {
    const TAgreement agreement =
        proof.Measure(before.LastPos - GopHeaderLength, found - 1 - GopHeaderLength,
                      OverlapAfter(before, beforeSize, found, entrySize));
    if (agreement.Proven()) {
      seam = {found, true, agreement.Bytes};
      agreed = agreement.Bytes;
      break;
    }
    agreed = std::max(agreed, agreement.Bytes);
    host.LogLine(Sentence(Tr("Überlappung bei %s stimmt nicht überein, die Suche geht weiter."),
                          Decimal(found)));
  }
  search.Close();
  search.LogPassedOver();

  host.LogLine(Sentence(Tr("Gefunden bei: %s"), Decimal(seam.First)));
  if (seam.Proven)
    host.LogLine(Sentence(Tr("Überlappung geprüft: %s Byte stimmen überein."), Decimal(agreed)));
  else
    host.LogLine(Tr(WarningPrefix) + Sentence(Tr("%s und %s stimmen nur in %s Byte überein."),
                                              before.FileName, entry.FileName, Decimal(agreed)));
  // The byte after the seam header normally comes from the part before. When
  // that part ends right after its last header it has no such byte, so this
  // part gives it: start one byte earlier.
  if (before.LastPos >= beforeSize) --seam.First;
  seam.Agreed = agreed;
  return seam;
}

// Logs the ranges and the expected size; returns the expected size in bytes.
// The last range is counted to the file size inclusive, one byte more than it holds.
std::uint64_t LogPlan(const TJoinPlan& plan, THost& host) {
  host.LogLine(Tr("Kopiert werden:"));
  host.LogLine(RuleLine);
  std::uint64_t total = 0;
  for (const TCopyRange& range : plan) {
    host.LogLine(Sentence(Tr("Byte: %s bis %s"), Decimal(range.First), Decimal(range.Last)));
    total += RangeLength(range.First, range.Last);
  }
  host.LogLine("");
  host.LogLine(Sentence(Tr("Voraussichtliche Größe: %s kb"), Decimal(total / 1024)));
  return total;
}

// TRANSLATORS: a second sentence after the reason, with the space between them.
const char* const AbortSuffix = TrNoop(" Der Vorgang wird abgebrochen.");

TJoinOutcome Join(const TSession& session, THost& host) {
  const TSourceList& sources = session.Sources;
  if (const TChainCheck chain = CheckSources(sources); !chain) {
    host.LogLine(ChainFaultText(sources, chain) + Tr(AbortSuffix));
    return TJoinOutcome::NotAChain;
  }
  const std::string target = session.TargetFile;
  if (const TTargetFault fault = CheckTarget(target, sources); fault != TTargetFault::None) {
    host.LogLine(TargetFaultText(fault, target) + Tr(AbortSuffix));
    return TJoinOutcome::TargetRefused;
  }

  host.LogLine(Tr("Analyse Timecodes"));
  host.LogLine(RuleLine);

  // Each part is opened once: the file checked here is the one searched,
  // proven and copied, whatever its name names meanwhile.
  std::vector<std::unique_ptr<TOpenFile>> files;
  for (const TSourceEntry& entry : sources)
    files.push_back(std::make_unique<TOpenFile>(entry.FileName));
  for (std::size_t i = 0; i < sources.size(); ++i)
    if (sources[i].Identity && files[i]->OpenedAs() != *sources[i].Identity) {
      host.LogLine(PartChangedText(sources[i].FileName) + Tr(AbortSuffix));
      return TJoinOutcome::PartChanged;
    }

  // Each seam is found, or the pair refused, before anything is planned:
  // how a part ends depends on the seam after it.
  TSeamList seams(sources.size() - 1);
  std::vector<std::uint64_t> firsts(sources.size(), 0);  // where each part is copied from
  // Where a part ends that is not copied to its end or to its last GOP header.
  std::vector<std::optional<std::uint64_t>> lasts(sources.size());
  // Byte ranges of a part copied before its range (a recorder's own tables).
  std::vector<std::vector<std::pair<std::uint64_t, std::uint64_t>>> leadIns(sources.size());
  bool allProven = true;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const TSourceEntry& entry = sources[i];
    host.LogLine(Sentence(Tr("Datei %s: %s"), Decimal(i + 1), entry.FileName));
    if (i == 0) {
      host.LogLine(Sentence(Tr("Erster Timecode : %s bei %s"), entry.FirstTimecode,
                            Decimal(entry.FirstPos)));
      host.LogLine("");
      continue;
    }
    const TSourceEntry& before = sources[i - 1];
    TSeam& seam = seams[i - 1];
    if (OrderedByClock(entry)) {
      const TClockSeam clock = FindClockSeam(before, *files[i - 1], entry, *files[i], host);
      seam = clock.Seam;
      if (seam.Kind == TSeamKind::Unknown) {
        host.LogLine(DifferentRecordingsText(before.FileName, entry.FileName) + Tr(AbortSuffix));
        return TJoinOutcome::SeamNotFound;
      }
      if (seam.Kind == TSeamKind::Gap) {
        host.ShowSeams(seams);
        host.LogLine(GapText(before.FileName, entry.FileName, seam, clock.TooShort) +
                     Tr(AbortSuffix));
        return TJoinOutcome::Gap;
      }
      firsts[i] = clock.LaterFirst;
      lasts[i - 1] = clock.EarlierLast;
      leadIns[i] = clock.LaterTables;
    } else if (TimecodesOverlap(before, entry)) {
      const std::optional<TFoundSeam> found =
          FindSeam(before, *files[i - 1], entry, *files[i], host);
      if (!found) {
        host.LogLine(Tr("Der Timecode wurde nicht gefunden. Der Vorgang wird abgebrochen."));
        return TJoinOutcome::SeamNotFound;
      }
      firsts[i] = found->First;
      seam.Kind = TSeamKind::OverlapAtGopHeader;
      seam.AgreeingBytes = found->Agreed;
      seam.Proof = found->Proven ? TSeamProof::Proven : TSeamProof::Unproven;
    } else {
      const TAdjacentSeam adjacent = FindAdjacentSeam(before, *files[i - 1], *files[i], host);
      seam = adjacent.Seam;
      if (seam.Kind == TSeamKind::Gap) {
        host.ShowSeams(seams);
        host.LogLine(GapText(before.FileName, entry.FileName, seam, adjacent.TooShort) +
                     Tr(AbortSuffix));
        return TJoinOutcome::Gap;
      }
      seam.Proof = TSeamProof::Proven;
      firsts[i] = adjacent.LaterFirst;
      host.LogLine(adjacent.TimecodesOnly ? FollowsOnByTimecodesLine() : SeamKindLine(seam));
      if (seam.Kind == TSeamKind::OverlapAfterLastHeader)
        host.LogLine(Sentence(Tr("Überlappung geprüft: %s Byte stimmen überein."),
                              Decimal(seam.AgreeingBytes)));
    }
    allProven = allProven && seam.Proof == TSeamProof::Proven;
    host.ShowSeams(seams);
    host.LogLine("");
  }

  TJoinPlan plan;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const std::uint64_t size = files[i]->OpenedAs().Size;
    const bool last = i + 1 == sources.size();
    // Before a seam at a GOP header a part ends at that header; before any
    // other seam it is copied whole.
    const std::uint64_t end = last                                             ? size
                              : lasts[i]                                       ? *lasts[i]
                              : seams[i].Kind == TSeamKind::OverlapAtGopHeader ? sources[i].LastPos
                                                                               : size - 1;
    for (const auto& [first, lastByte] : leadIns[i])
      plan.push_back({sources[i].FileName, first, lastByte, false, files[i].get()});
    plan.push_back({sources[i].FileName, firsts[i], end, last, files[i].get()});
  }

  const std::uint64_t total = LogPlan(plan, host);
  host.Progress(0, total);

  host.LogLine("");
  host.LogLine(Tr("Kopieren"));
  host.LogLine(RuleLine);
  const TJoinOutcome copied = CopyRanges(plan, target, host);
  if (copied != TJoinOutcome::Completed) return copied;  // nothing was created
  for (const std::unique_ptr<TOpenFile>& file : files) file->Close();

  host.LogLine("");
  host.LogLine(Sentence(Tr("Größe der erstellten Datei: %s kB"), Decimal(FileSizeKB(target))));
  return allProven ? TJoinOutcome::Completed : TJoinOutcome::CompletedUnproven;
}

}  // namespace

TJoinOutcome RunJoin(const TSession& session, THost& host) {
  try {
    return Join(session, host);
  } catch (const TStopped&) {
    host.LogLine(Tr(StoppedLine));
    return TJoinOutcome::Stopped;
  }
}

}  // namespace morlint
