#include "core/seams/BorderSearch.h"

#include <algorithm>
#include <deque>
#include <random>

#include "core/seams/PrimeField.h"

namespace morlint {

namespace {

// Drawn once: no file can be made to collide with bases it cannot know.
struct TBases {
  std::uint64_t First, Second;
};
const TBases& Bases() {
  static const TBases bases = [] {
    std::random_device device;
    std::mt19937_64 random((std::uint64_t{device()} << 32) ^ device());
    std::uniform_int_distribution<std::uint64_t> pick(256, Prime61 - 1);
    return TBases{pick(random), pick(random) | 1};
  }();
  return bases;
}

// The hash of a run as it grows at its front (the earlier part read
// backwards) or at its back (the later part read forwards); both give the
// value of sum b[i] * base^(L-1-i).
struct TGrowingHash {
  std::uint64_t Base, Value = 0, Power = 1;  // Power: base^L
  void Prepend(std::uint8_t b) {
    Value = AddMod61(Value, MulMod61(b, Power));
    Power = MulMod61(Power, Base);
  }
  void Append(std::uint8_t b) { Value = AddMod61(MulMod61(Value, Base), b); }
};

// The same modulo 2^64, which the processor's own multiplication gives: it
// costs a third of the other, and only runs that collide in both are taken
// for equal.
struct TWordHash {
  std::uint64_t Base, Value = 0, Power = 1;
  void Prepend(std::uint8_t b) {
    Value += b * Power;
    Power *= Base;
  }
  void Append(std::uint8_t b) { Value = Value * Base + b; }
};

}  // namespace

TBorders FindBorders(const TOpenFile& earlier, const TOpenFile& later, std::uint64_t laterFrom,
                     std::uint64_t reach, THost& host) {
  const std::uint64_t earlierSize = earlier.OpenedAs().Size;
  const std::uint64_t laterSize = later.OpenedAs().Size;
  if (laterFrom >= laterSize) return {};
  const std::uint64_t longest = std::min({reach, earlierSize, laterSize - laterFrom});
  TReadFile tail(earlier), head(later);
  const std::size_t chunk = TReadFile::DefaultBufferSize;
  std::vector<std::uint8_t> a(chunk), b(chunk);
  TGrowingHash tailFirst{Bases().First}, headFirst{Bases().First};
  TWordHash tailSecond{Bases().Second}, headSecond{Bases().Second};
  std::deque<std::uint64_t> found;
  TBorders borders;
  bool zeros = true;
  for (std::uint64_t done = 0; done < longest;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk, longest - done));
    const std::size_t gotA = tail.PeekAt(earlierSize - done - want, a.data(), want);
    const std::size_t gotB = head.PeekAt(laterFrom + done, b.data(), want);
    if (gotA < want || gotB < want) break;  // a file cut meanwhile
    for (std::size_t i = 0; i < want; ++i) {
      tailFirst.Prepend(a[want - 1 - i]);
      tailSecond.Prepend(a[want - 1 - i]);
      zeros = zeros && b[i] == 0;
      borders.LeadingZeros += zeros ? 1 : 0;
      headFirst.Append(b[i]);
      headSecond.Append(b[i]);
      if (tailFirst.Value == headFirst.Value && tailSecond.Value == headSecond.Value) {
        if (found.size() == MaxBorders) found.pop_front();
        found.push_back(done + i + 1);
      }
    }
    done += want;
    CheckStop(host);
  }
  borders.Lengths.assign(found.rbegin(), found.rend());
  return borders;
}

}  // namespace morlint
