#pragma once
// The progress gauge as the join sees it: a minimum, a maximum and a progress
// value kept between them. The window's bar and the console's bar derive from
// it and repaint in Changed().

#include <cstdint>
#include <stdexcept>

namespace morlint {

// A gauge's limits set the wrong way round: a mistake of the caller, not a
// failure of a file. Its message is the gauge's own German text.
class TRangeError : public std::out_of_range {
 public:
  TRangeError(std::int64_t low, std::int64_t high);
};

class TGauge {
 public:
  virtual ~TGauge() = default;

  std::int64_t MinValue() const { return mMinValue; }
  std::int64_t MaxValue() const { return mMaxValue; }
  std::int64_t Progress() const { return mProgress; }

  // Both refuse a value that would put the maximum below the minimum (TRangeError).
  void SetMinValue(std::int64_t value);
  void SetMaxValue(std::int64_t value);
  // Kept between minimum and maximum.
  void SetProgress(std::int64_t value);
  void AddProgress(std::int64_t value);
  // Whole percent of progress between minimum and maximum; 0 when they are equal.
  int PercentDone() const;

 protected:
  virtual void Changed() {}

 private:
  std::int64_t mMinValue = 0;
  std::int64_t mMaxValue = 100;
  std::int64_t mProgress = 0;
};

}  // namespace morlint
