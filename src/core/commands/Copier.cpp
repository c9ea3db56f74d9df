#include "core/commands/Copier.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/io/Error.h"
#include "core/io/FileIO.h"
#include "core/target/TargetFile.h"
#include "core/text/JoinNarrator.h"

namespace morlint {

namespace {

constexpr std::size_t BlockSize = 2048;

// Bytes of the whole plan: written so far, and the planned size.
struct TCopyProgress {
  std::uint64_t Done = 0;
  std::uint64_t Total = 0;
};

// The block loop of one range. Blocks are handed over in spans straight from
// the read buffer; each span is written with one call, then its blocks are
// accounted one by one (progress, stop check, end of the loop) as if each had
// been written on its own.
class TRangeCopy {
 public:
  TRangeCopy(TTargetFile& target, THost& host, const TCopyRange& range, TCopyProgress& progress)
      : mTarget(target),
        mHost(host),
        mRange(range),
        mProgress(progress),
        mEnd(EndOf(range)),
        mBlockStart(range.First) {}

  // `count` bytes read from the block start on: whole blocks, or the file's
  // final short block. False once the range's loop has ended.
  bool Blocks(const std::uint8_t* data, std::size_t count) {
    // The block whose read passes the range's end is the final one; it is cut
    // there.
    const std::uint64_t end = mEnd;
    const bool final = mBlockStart + count > end;
    const std::size_t wanted =
        !final ? count : (end > mBlockStart ? static_cast<std::size_t>(end - mBlockStart) : 0);
    const std::size_t accepted = wanted > 0 ? mTarget.Write(data, wanted) : 0;

    for (std::size_t offset = 0;; offset += BlockSize) {
      const std::size_t got = std::min(BlockSize, wanted - std::min(wanted, offset));
      const std::size_t put = std::min(got, accepted - std::min(accepted, offset));
      mProgress.Done += got;
      Account();
      if (put != got) Failed = true;
      if (got == 0 || put != got) return false;
      if (final && offset + got >= wanted) return false;
      if (offset + BlockSize >= count) break;
    }
    mBlockStart += count;
    return true;
  }

  // The read at the end of the file returns nothing: one empty block ends the loop.
  void EndOfFile() {
    Account();
    // A range may end at the file's end only when its last byte is that end (the
    // next part then gives that byte), and a range to the end must deliver the
    // size announced for it; a file that has become shorter than its range
    // leaves a hole in the target.
    if (mBlockStart < mRange.Last) Failed = true;
  }

  bool Failed = false;

 private:
  // One past the range's last byte. A range to the end of a part held open
  // ends at the size it was opened (and surveyed) with, however the part grows.
  static std::uint64_t EndOf(const TCopyRange& range) {
    if (!range.ToEnd) return range.Last + 1;
    return range.File ? range.File->OpenedAs().Size : std::numeric_limits<std::uint64_t>::max();
  }

  void Account() {
    mHost.Progress(mProgress.Done, mProgress.Total);
    CheckStop(mHost);
  }

  TTargetFile& mTarget;
  THost& mHost;
  const TCopyRange& mRange;
  TCopyProgress& mProgress;
  std::uint64_t mEnd;
  std::uint64_t mBlockStart;
};

enum class TRangeCopied {
  Whole,
  Short,    // a block was not written in full, or the file ended before the range did
  Changed,  // the part's size or modification time is not what the join checked and proved
};

TRangeCopied CopyRange(TTargetFile& target, THost& host, const TCopyRange& range,
                       TCopyProgress& progress) {
  std::optional<TReadFile> opened;
  if (range.File)
    opened.emplace(*range.File);
  else
    opened.emplace(range.FileName);
  TReadFile& source = *opened;
  source.Seek(range.First);
  NarrateRangeBegun(range, host);
  // Not a byte of a part that changed since the join checked it, so the target
  // is never a mix of two versions.
  if (range.File && !range.File->Unchanged()) return TRangeCopied::Changed;

  TRangeCopy copy(target, host, range, progress);
  std::array<std::uint8_t, BlockSize> gathered;
  for (;;) {
    if (source.AtEnd()) {
      copy.EndOfFile();
      break;
    }
    const std::size_t whole = source.Available() / BlockSize * BlockSize;
    if (whole > 0) {
      const std::uint8_t* data = source.Data();
      source.Skip(whole);
      if (!copy.Blocks(data, whole)) break;
      continue;
    }
    // A block that runs over the end of the buffer, or the file's last bytes.
    std::size_t got = 0;
    while (got < BlockSize && !source.AtEnd()) {
      const std::size_t take = std::min(BlockSize - got, source.Available());
      std::copy_n(source.Data(), take, gathered.data() + got);
      source.Skip(take);
      got += take;
    }
    if (!copy.Blocks(gathered.data(), got)) break;
  }
  source.Close();
  // Bytes written in place while they were copied leave the size as it was,
  // and the modification time can be set back; the change time cannot.
  if (range.File && !range.File->Unchanged()) return TRangeCopied::Changed;
  return copy.Failed ? TRangeCopied::Short : TRangeCopied::Whole;
}

}  // namespace

TJoinOutcome CopyRanges(const TJoinPlan& plan, const std::string& targetFile, THost& host,
                        TJoinReport& report, bool keepExisting) {
  // Until Finish, any end (a failure, an error, a stop) leaves the old file as it was.
  TTargetFile target(targetFile, keepExisting);
  const TCopyRange* cutShort = nullptr;  // a part that ended before its range did
  const TCopyRange* changed = nullptr;   // a part that changed during the join
  TCopyProgress progress{0, PlannedBytes(plan)};
  // A short write ends this range's loop only; the next range is still tried.
  for (const TCopyRange& range : plan) {
    const TRangeCopied copied = CopyRange(target, host, range, progress);
    if (copied == TRangeCopied::Changed) {
      changed = &range;
      break;
    }
    if (copied == TRangeCopied::Short && target.Error() == 0 && !cutShort) cutShort = &range;
  }
  if (!changed && !cutShort && target.Error() == 0 && target.Finish([&host] { CheckStop(host); })) {
    // The plan counts the range to the end one byte longer than it holds.
    host.Progress(progress.Total, progress.Total);
    return TJoinOutcome::Completed;
  }
  // A refused write names the target; otherwise a part changed or ended before its range did.
  if (changed)
    report.CopyFailure.emplace(MakeErrorCode(TErrc::ChangedDuringJoin), changed->FileName);
  else if (target.Error() != 0 || !cutShort)
    report.CopyFailure.emplace(SystemError(target.Error() ? target.Error() : ENOSPC), targetFile);
  else
    report.CopyFailure.emplace(MakeErrorCode(TErrc::ReadBeyondEnd), cutShort->FileName);
  return TJoinOutcome::CopyFailed;
}

}  // namespace morlint
