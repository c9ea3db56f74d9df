#include "core/decode/VbvAccount.h"

#include <cmath>
#include <vector>

#include "core/mpeg/CodedPictures.h"
#include "core/mpeg/Mpeg.h"

namespace morlint {

namespace {

// Each delay is rounded to a whole tick by its encoder, either way: two of
// them differ from the exact step by less than two ticks. A TS packet of a
// stream below 60 Mbit/s moves the delay by more than that.
constexpr double RoundingTicks = 2;

// Two pictures in decoding order; `step` how far the delay is off the rule.
struct TStep {
  std::size_t From = 0, To = 0;  // start code positions
  double Off = 0;                // ticks: the delay expected less the one written
  double BytesPerTick = 0;
};

bool StepOf(const TCodedPicture& a, const TCodedPicture& b, TStep& step) {
  if (a.VbvDelay == VbvDelayUnset || b.VbvDelay == VbvDelayUnset) return false;
  if (!a.BitRate || !a.FramesPerSecond || *a.FramesPerSecond <= 0) return false;
  // Repeated fields move decoding times by rules of their own: not counted.
  if (a.RepeatFirstField) return false;
  const double frameTicks =
      static_cast<double>(ClockRate) / *a.FramesPerSecond / (a.FieldPicture ? 2 : 1);
  const double bits = static_cast<double>(b.Position - a.Position) * 8;
  const double expected = a.VbvDelay + frameTicks - bits * ClockRate / *a.BitRate;
  step = {a.Position, b.Position, expected - b.VbvDelay, *a.BitRate / 8 / ClockRate};
  return true;
}

}  // namespace

TVbvAccount AccountVbv(const std::uint8_t* es, std::size_t size, std::size_t split) {
  TVbvAccount account;
  const std::vector<TCodedPicture> pictures = ReadCodedPictures(es, size);
  std::size_t earlierSteps = 0, laterSteps = 0;
  std::vector<TStep> across;
  for (std::size_t k = 0; k + 1 < pictures.size(); ++k) {
    TStep step;
    if (!StepOf(pictures[k], pictures[k + 1], step)) {
      if (pictures[k].FramesPerSecond) return account;  // a sequence the rule does not hold for
      continue;                                         // before the first sequence header
    }
    const bool withinEarlier = step.To + 4 <= split;
    const bool withinLater = step.From >= split;
    if (withinEarlier || withinLater) {
      if (std::abs(step.Off) >= RoundingTicks) return account;  // not a constant-rate stream
      ++(withinEarlier ? earlierSteps : laterSteps);
    } else {
      across.push_back(step);
    }
  }
  // Both shares must show the rule before it can speak for the cut.
  if (earlierSteps < 2 || laterSteps < 1 || across.empty()) return account;
  account.Countable = true;
  for (const TStep& step : across) {
    if (std::abs(step.Off) < RoundingTicks) continue;
    account.RunsOn = false;
    account.MissingBytes += std::llround(step.Off * step.BytesPerTick);
  }
  return account;
}

}  // namespace morlint
