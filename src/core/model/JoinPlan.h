#pragma once
// What a join writes: one byte range per part, in order, and how a join ends.

#include <cstdint>
#include <string>
#include <vector>

namespace morlint {

class TOpenFile;

struct TCopyRange {
  std::string FileName;
  std::uint64_t First = 0;  // offset of the first byte copied
  // Offset of the last byte copied. For a range to the end of the file it is
  // the file's size when the join was planned, as the log shows it.
  std::uint64_t Last = 0;
  bool ToEnd = false;  // copied to the end of the file (the last part)
  // The part as the join opened, checked and proved it, read through the same
  // descriptor; nothing: the copier opens FileName.
  const TOpenFile* File = nullptr;
};

using TJoinPlan = std::vector<TCopyRange>;

// The bytes of the plan as its log counts them: each range from First to Last
// inclusive (the range to the end one byte more than it holds); a range that
// starts behind its end counts nothing.
inline std::uint64_t PlannedBytes(const TJoinPlan& plan) {
  std::uint64_t total = 0;
  for (const TCopyRange& range : plan)
    total += range.Last + 1 > range.First ? range.Last + 1 - range.First : 0;
  return total;
}

enum class TJoinOutcome {
  Completed,          // "Kopieren abgeschlossen."
  CompletedUnproven,  // completed, but the overlap of a seam did not agree ("Warnung: ...")
  NotAChain,          // the parts form no chain (the reason is logged); nothing was written
  SeamNotFound,       // a part did not hold its seam; nothing was written
  Gap,                // bytes are missing between two parts, or their overlap is too short to
                      // prove (the pair and the reason are logged); nothing was written
  TargetRefused,      // the target policy refused the target (the reason is logged); nothing
                      // was written
  PartChanged,        // a part was replaced or changed after it was added (the part is named);
                      // nothing was searched or written
  CopyFailed,         // "Beim Kopieren ist ein Fehler aufgetreten." and its cause (short write,
                      // failed close or rename, a part that has become shorter than its
                      // range or changed during the join); the file of the target's name was
                      // not changed
  Stopped,            // "Der Vorgang wurde abgebrochen."; the target was not changed
  Declined,           // planned, but not every seam was proven and the caller declined to
                      // copy (the window's "Nein", the tool's --strict); nothing was written
};

}  // namespace morlint
