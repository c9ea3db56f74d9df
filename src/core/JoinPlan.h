#pragma once
// What a join writes: one byte range per part, in order, and how a join ends.

#include <cstdint>
#include <string>
#include <vector>

namespace morlint {

struct TCopyRange {
  std::string FileName;
  std::uint64_t First = 0;  // offset of the first byte copied
  // Offset of the last byte copied. For a range to the end of the file it is
  // the file's size when the join was planned, as the log shows it.
  std::uint64_t Last = 0;
  bool ToEnd = false;  // copied to the end of the file (the last part)
};

using TJoinPlan = std::vector<TCopyRange>;

enum class TJoinOutcome {
  Completed,          // "Kopieren abgeschlossen."
  CompletedUnproven,  // completed, but the overlap of a seam did not agree ("Warnung: ...")
  NotAChain,          // the parts form no chain (the reason is logged); nothing was written
  SeamNotFound,       // a part did not hold its seam; nothing was written
  TargetRefused,      // the target policy refused the target (the reason is logged); nothing
                      // was written
  CopyFailed,         // "Beim Kopieren ist ein Fehler aufgetreten." and its cause (short write,
                      // failed close or rename, or a part that has become shorter than its
                      // range); the file of the target's name was not changed
  Stopped,            // "Der Vorgang wurde abgebrochen."; the target was not changed
};

}  // namespace morlint
