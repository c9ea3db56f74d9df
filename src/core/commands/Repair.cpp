#include "core/commands/Repair.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>

#include "core/commands/Copier.h"
#include "core/io/Error.h"
#include "core/io/FileIO.h"
#include "core/mpeg/ProgramMap.h"
#include "core/mpeg/VideoPayload.h"
#include "core/seams/CopyAlignment.h"
#include "core/seams/DamageMap.h"
#include "core/seams/RecorderCopies.h"
#include "core/seams/RepairChoice.h"
#include "core/seams/RepairPlan.h"
#include "core/text/ErrorText.h"
#include "core/text/ReasonText.h"
#include "core/text/RepairNarrator.h"

namespace morlint {

namespace {

constexpr std::size_t SectorSize = 2048;

struct TCopies {
  std::vector<std::unique_ptr<TOpenFile>> Files;
  std::vector<const TOpenFile*> Views;
  TCopyStreams Streams;
  TUnitLayout Layout;
};

// Copies with PIDs of their own: each one's streams paired with the first
// copy's, by type and order, as two recorders' copies are.
bool PairStreams(TCopies& copies) {
  std::map<int, int> first;
  for (std::size_t k = 1; k < copies.Views.size(); ++k) {
    const TSharedStreams shared = ReadSharedStreams(*copies.Views[0], *copies.Views[k]);
    if (shared.Pairs.empty()) return false;
    copies.Layout.FirstPids.resize(copies.Views.size());
    copies.Layout.FirstPids[k] = shared.Pairs;
    for (const int pid : shared.EarlierPids) first[pid] = pid;
  }
  copies.Layout.FirstPids[0] = first;
  return true;
}

// The copies' kind of stream, when they share one that can be lined up and,
// for transport streams, the same PIDs or streams that pair.
bool ReadKind(TCopies& copies) {
  std::optional<TContainer> kind;
  for (const TOpenFile* file : copies.Views) {
    TReadFile reader(*file);
    const TContainer container = DetectContainer(reader);
    if (kind && *kind != container) return false;
    kind = container;
    if (container == TContainer::TransportStream188 ||
        container == TContainer::TransportStream192) {
      reader.Seek(0);
      const TProgramMap map = ReadProgramMap(reader, PacketSizeOf(container));
      copies.Streams.Programs.push_back(map.Streams);
      copies.Streams.PmtPids.push_back(map.PmtPid);
    }
  }
  copies.Streams.Container = *kind;
  switch (*kind) {
    case TContainer::TransportStream188:
    case TContainer::TransportStream192: {
      const std::size_t size = PacketSizeOf(*kind);
      copies.Layout = {size, size - TsPacketSize, true, {}};
      const auto pids = [](const std::vector<TStreamInfo>& program) {
        std::vector<int> out;
        for (const TStreamInfo& stream : program) out.push_back(stream.Pid);
        return out;
      };
      bool samePids = true;
      for (const std::vector<TStreamInfo>& program : copies.Streams.Programs)
        samePids = samePids && pids(program) == pids(copies.Streams.Programs.front());
      return samePids || PairStreams(copies);
    }
    case TContainer::ProgramStream:
      copies.Layout = {SectorSize, 0, false, {}};
      return true;
    case TContainer::Bare:
      break;
  }
  return false;
}

bool IsOneOf(const std::string& target, const TCopies& copies) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return false;
  return std::any_of(copies.Views.begin(), copies.Views.end(), [&](const TOpenFile* file) {
    return file->OpenedAs().Device == std::uint64_t(st.st_dev) &&
           file->OpenedAs().Inode == std::uint64_t(st.st_ino);
  });
}

TRepairPlace PlaceAt(const TCopyAlignment& alignment, std::size_t copy, std::uint64_t unit) {
  TRepairPlace place;
  place.Copy = copy;
  place.Offset = alignment.Offset(copy, unit);
  place.Seconds = alignment.Checks[copy].SecondsAt(unit);
  return place;
}

// Where copies differ over more units than they share, they are no copies of
// one recording. At the head and the tail only the units every copy holds
// count: there a copy may simply begin later or end sooner.
bool MostlyDifferent(const TCopyAlignment& alignment) {
  std::uint64_t differing = 0;
  for (const TCopyStretch& stretch : alignment.Stretches) {
    std::uint64_t most = 0, least = UINT64_MAX;
    for (std::size_t k = 0; k < stretch.Begin.size(); ++k) {
      most = std::max(most, stretch.End[k] - stretch.Begin[k]);
      least = std::min(least, stretch.End[k] - stretch.Begin[k]);
    }
    differing += stretch.Head || stretch.Tail ? least : most;
  }
  return differing > alignment.AgreedUnits;
}

}  // namespace

TRepairReport RepairCopies(const std::vector<std::string>& names, const std::string& target,
                           THost& host) {
  TRepairReport report;
  report.Copies = names;
  const std::uint64_t readBefore = TReadFile::TotalBytesRead();
  const auto finish = [&](TRepairOutcome outcome) -> TRepairReport {
    report.Outcome = outcome;
    report.BytesRead = TReadFile::TotalBytesRead() - readBefore;
    LogRepairEnd(report, host);
    return report;
  };
  if (names.size() < 2) return finish(TRepairOutcome::TooFew);
  try {
    TCopies copies;
    for (const std::string& name : names) {
      copies.Files.push_back(std::make_unique<TOpenFile>(name));
      copies.Views.push_back(copies.Files.back().get());
    }
    if (IsOneOf(target, copies)) {
      report.Failure = TargetFaultText(TTargetFault::IsASource, target);
      return finish(TRepairOutcome::Failed);
    }
    if (!ReadKind(copies)) return finish(TRepairOutcome::Unsupported);
    report.Sectors = !copies.Layout.Transport;

    host.Progress(0, 0);
    const TCopyAlignment alignment = AlignCopies(copies.Views, copies.Layout, host);
    report.AgreedUnits = alignment.AgreedUnits;
    if (alignment.PartedAt) {
      report.PartedAt = PlaceAt(alignment, 0, *alignment.PartedAt);
      return finish(TRepairOutcome::Different);
    }
    if (MostlyDifferent(alignment)) {
      report.PartedAt = PlaceAt(alignment, 0, alignment.Stretches.front().Begin[0]);
      return finish(TRepairOutcome::Different);
    }

    std::vector<TRepairPlace> chosen;
    for (const TCopyStretch& stretch : alignment.Stretches) {
      CheckStop(host);
      const TStretchEvidence evidence =
          GatherEvidence(alignment, stretch, copies.Views, copies.Streams);
      TRepairPlace place = ChooseCopy(stretch, evidence);
      const TRepairPlace at = PlaceAt(alignment, place.Copy, stretch.Begin[place.Copy]);
      place.Offset = at.Offset;
      place.Seconds = at.Seconds;
      for (std::size_t k = 0; k < stretch.Begin.size(); ++k)
        place.Bytes =
            std::max(place.Bytes, (stretch.End[k] - stretch.Begin[k]) * alignment.Layout.Size);
      chosen.push_back(place);
    }
    report.Plan = PlanRepair(alignment, chosen, copies.Views, copies.Streams);
    for (const TRepairPlace& place : chosen)
      if (place.Verdict != TPlaceVerdict::Covered) report.Places.push_back(place);
    for (const TRepairPlace& place : SharedDamage(alignment)) report.Places.push_back(place);
    std::stable_sort(
        report.Places.begin(), report.Places.end(),
        [](const TRepairPlace& a, const TRepairPlace& b) { return a.Seconds < b.Seconds; });
    for (const TRepairPlace& place : report.Places) LogRepairPlace(report, place, host);

    TJoinReport copied;
    host.Progress(0, PlannedBytes(report.Plan));
    if (CopyRanges(report.Plan, target, host, copied) != TJoinOutcome::Completed) {
      report.Failure = copied.CopyFailure ? ErrorText(*copied.CopyFailure) : std::string();
      return finish(TRepairOutcome::Failed);
    }
    return finish(report.DamageLeft() ? TRepairOutcome::DamageLeft : TRepairOutcome::Repaired);
  } catch (const TStopped&) {
    return finish(TRepairOutcome::Stopped);
  } catch (const TError& error) {
    report.Failure = ErrorText(error);
    return finish(TRepairOutcome::Failed);
  }
}

}  // namespace morlint
