#pragma once
// The copy's pace for the status bar: bytes per second since the copy began
// and the time left at that pace.

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

namespace morlint {

class TCopyRate {
 public:
  // The progress as the copier reports it, at `now` on any steady clock; the
  // first report (done 0) is where the pace is counted from.
  void Add(std::uint64_t done, std::uint64_t total, std::chrono::milliseconds now);
  void Reset() { mStart.reset(); }

  // "12,3 MB/s – noch 0:42"; empty until the pace can be told.
  QString Text() const;

 private:
  struct TSample {
    std::uint64_t Done = 0;
    std::chrono::milliseconds At{0};
  };
  std::optional<TSample> mStart;
  TSample mLast;
  std::uint64_t mTotal = 0;
};

}  // namespace morlint
