#include "core/host/Gauge.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/text/Translate.h"

namespace morlint {

namespace {
constexpr std::int64_t MaxInt = std::numeric_limits<std::int32_t>::max();
}  // namespace

TRangeError::TRangeError(std::int64_t low, std::int64_t high)
    : std::out_of_range(Sentence(Tr("Wert muss zwischen %s und %s liegen"), std::to_string(low),
                                 std::to_string(high))) {}

void TGauge::SetMinValue(std::int64_t value) {
  if (value == mMinValue) return;
  if (value > mMaxValue) throw TRangeError(-MaxInt, mMaxValue - 1);
  mMinValue = value;
  mProgress = std::clamp(mProgress, mMinValue, mMaxValue);
  Changed();
}

void TGauge::SetMaxValue(std::int64_t value) {
  if (value == mMaxValue) return;
  if (value < mMinValue) throw TRangeError(mMinValue + 1, MaxInt);
  mMaxValue = value;
  mProgress = std::clamp(mProgress, mMinValue, mMaxValue);
  Changed();
}

void TGauge::SetProgress(std::int64_t value) {
  value = std::clamp(value, mMinValue, mMaxValue);
  if (value == mProgress) return;
  mProgress = value;
  Changed();
}

void TGauge::AddProgress(std::int64_t value) { SetProgress(mProgress + value); }

int TGauge::PercentDone() const {
  const std::int64_t width = mMaxValue - mMinValue;
  if (width == 0) return 0;
  return static_cast<int>((mProgress - mMinValue) * 100 / width);
}

}  // namespace morlint
