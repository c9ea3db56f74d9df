/*
 * Keeps a gauge value clamped between its minimum and maximum, and calls Changed only when one of
 * the three values actually changes. A limit set beyond the other limit raises ERangeError. A
 * limit moved inward pulls the current value along with it.
 */
#include "Gauge.h"

#include <algorithm>
#include <limits>

#include "Errors.h"

namespace {
constexpr std::int64_t MaxInt = std::numeric_limits<std::int32_t>::max();
}

void TGauge::SetMinValue(std::int64_t value) {
  if (value == FMinValue) return;
  if (value > FMaxValue) throw ERangeError(-MaxInt, FMaxValue - 1);
  FMinValue = value;
  FCurValue = std::clamp(FCurValue, FMinValue, FMaxValue);
  Changed();
}

void TGauge::SetMaxValue(std::int64_t value) {
  if (value == FMaxValue) return;
  if (value < FMinValue) throw ERangeError(FMinValue + 1, MaxInt);
  FMaxValue = value;
  FCurValue = std::clamp(FCurValue, FMinValue, FMaxValue);
  Changed();
}

void TGauge::SetProgress(std::int64_t value) {
  value = std::clamp(value, FMinValue, FMaxValue);
  if (value == FCurValue) return;
  FCurValue = value;
  Changed();
}

void TGauge::AddProgress(std::int64_t value) { SetProgress(FCurValue + value); }

int TGauge::PercentDone() const {
  const std::int64_t width = FMaxValue - FMinValue;
  if (width == 0) return 0;
  // The result is a whole percent, truncated. For example, minimum 0, maximum 200 and current 50
  // give 25.
  return static_cast<int>((FCurValue - FMinValue) * 100 / width);
}
