#include "support/SeamCuts.h"

#include <functional>

namespace morlint {

namespace {

constexpr std::uint64_t Sector = 2048;
constexpr std::uint64_t FewHundredKb = 300 * 1000;
constexpr double Places[] = {0.3, 0.5, 0.7};

std::string At(double place) { return "@" + std::to_string(static_cast<int>(place * 100)) + "%"; }

class TPlanner {
 public:
  TPlanner(const TStreamLayout& layout, std::vector<TSeamCut>& cuts)
      : mLayout(layout), mUnits(layout.Units), mCuts(cuts) {}

  // The first unit at or after `offset` that `accept` takes (by index, so that
  // it may look at its neighbours); npos when there is none.
  std::size_t Find(std::uint64_t offset, const std::function<bool(std::size_t)>& accept) const {
    for (std::size_t i = 1; i < mUnits.size(); ++i)
      if (mUnits[i].Offset >= offset && accept(i)) return i;
    return npos;
  }
  std::uint64_t Offset(std::size_t i) const { return mUnits[i].Offset; }
  std::uint64_t Place(double place) const {
    return static_cast<std::uint64_t>(place * static_cast<double>(mLayout.Size));
  }
  bool IsPack(std::size_t i) const { return mUnits[i].PackStart; }
  const TUnit& Unit(std::size_t i) const { return mUnits[i]; }
  std::size_t Count() const { return mUnits.size(); }

  void Add(const std::string& name, TExpect expect, std::uint64_t aEnd, std::uint64_t bBegin) {
    if (aEnd == 0 || aEnd > mLayout.Size || bBegin >= mLayout.Size) return;
    mCuts.push_back({name, expect, aEnd, bBegin});
  }
  // Overlaps in bytes back from a unit boundary: 1 byte up to a few hundred KB.
  void AddOverlaps(std::uint64_t at, std::size_t atIndex, bool pack) {
    for (std::uint64_t bytes : {1, 9, 2047})
      Add("overlap-" + std::to_string(bytes) + "-bytes@50%", TExpect::JoinsOrUnproven, at,
          at - bytes);
    Add("overlap-1-packet@50%", TExpect::Joins, at, Offset(atIndex - 1));
    if (pack) {
      std::size_t previous = atIndex - 1;
      while (previous > 0 && !IsPack(previous)) --previous;
      Add("overlap-1-pack@50%", TExpect::Joins, at, Offset(previous));
    }
    const std::uint64_t back = std::min(FewHundredKb, at / 2);
    const std::size_t from = Find(at - back, [&](std::size_t i) { return !pack || IsPack(i); });
    if (from != npos)
      Add("overlap-" + std::to_string(back / 1000) + "KB@50%", TExpect::Joins, at, Offset(from));
  }
  // C and D: the only GOP header of a part, a part that ends later in the last GOP.
  void AddGopCases(const std::function<bool(std::size_t)>& boundary) {
    const auto& gops = mLayout.GopHeaders;
    if (gops.size() < 4) return;
    const auto split = [&](const std::string& name, std::uint64_t from) {
      const std::size_t i = Find(from, boundary);
      if (i != npos) Add(name, TExpect::Joins, Offset(i), Offset(i));
    };
    split("C-earlier-holds-one-gop", (gops[0] + gops[1]) / 2);
    split("C-later-holds-one-gop", (gops[gops.size() - 2] + gops.back()) / 2);
    // The later part holds three GOP headers, so that it is not C as well.
    const std::uint64_t last = gops.back(), third = gops[gops.size() - 3];
    const std::size_t aEnd = Find(last + (mLayout.Size - last) / 2, boundary);
    const std::size_t bBegin = Find((gops[gops.size() - 4] + third) / 2, boundary);
    if (aEnd != npos && bBegin != npos && Offset(bBegin) < third)
      Add("D-same-last-gop-ends-later", TExpect::Joins, Offset(aEnd), Offset(bBegin));
  }

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

 private:
  const TStreamLayout& mLayout;
  const std::vector<TUnit>& mUnits;
  std::vector<TSeamCut>& mCuts;
};

void PlanProgram(TPlanner& p) {
  const auto pack = [&](std::size_t i) { return p.IsPack(i); };
  for (double place : Places) {
    const std::size_t i = p.Find(p.Place(place), pack);
    if (i == TPlanner::npos) continue;
    p.Add("split-at-pack" + At(place), TExpect::Joins, p.Offset(i), p.Offset(i));
    for (std::uint64_t sectors : {1, 2, 3, 8, 16}) {
      const std::size_t later =
          p.Find(p.Offset(i) + sectors * Sector, [](std::size_t) { return true; });
      if (later != TPlanner::npos)
        p.Add("gap-" + std::to_string(sectors) + "-sectors" + At(place), TExpect::Refused,
              p.Offset(i), p.Offset(later));
    }
  }
  // A packet that is not the first of its pack.
  const std::size_t inPack =
      p.Find(p.Place(0.5), [&](std::size_t i) { return !p.IsPack(i) && !p.IsPack(i - 1); });
  if (inPack != TPlanner::npos)
    p.Add("split-at-packet@50%", TExpect::Joins, p.Offset(inPack), p.Offset(inPack));
  const std::size_t at = p.Find(p.Place(0.5), pack);
  if (at != TPlanner::npos) p.AddOverlaps(p.Offset(at), at, true);
  // The pack before the cut doubled, a video pack.
  const std::size_t afterVideo = p.Find(p.Place(0.5), [&](std::size_t i) {
    std::size_t previous = i - 1;
    while (previous > 0 && !p.IsPack(previous)) --previous;
    return p.IsPack(i) && p.IsPack(previous) && p.Unit(previous).Video;
  });
  if (afterVideo != TPlanner::npos) {
    std::size_t previous = afterVideo - 1;
    while (previous > 0 && !p.IsPack(previous)) --previous;
    p.Add("duplicated-video-pack@50%", TExpect::Joins, p.Offset(afterVideo), p.Offset(previous));
  }
  p.AddGopCases(pack);
}

void PlanTransport(TPlanner& p, bool cbr) {
  constexpr std::uint64_t Packet = 188;
  const auto any = [](std::size_t) { return true; };
  const auto video = [&](std::size_t i) { return p.Unit(i).Video; };
  for (double place : Places) {
    const std::size_t i = p.Find(p.Place(place), any);
    if (i != TPlanner::npos)
      p.Add("split-at-packet" + At(place), TExpect::Joins, p.Offset(i), p.Offset(i));
    const std::size_t first = p.Find(p.Place(place), video);
    if (first == TPlanner::npos) continue;
    for (int missing : {1, 15, 16, 17, 32, 64}) {
      std::size_t j = first;
      for (int seen = 0; j < p.Count(); ++j)
        if (p.Unit(j).Video && ++seen == missing) break;
      if (j + 1 < p.Count())
        p.Add("gap-" + std::to_string(missing) + "-video-packets" + At(place), TExpect::Refused,
              p.Offset(first), p.Offset(j + 1));
    }
  }
  const std::size_t at = p.Find(p.Place(0.5), any);
  if (at != TPlanner::npos) p.AddOverlaps(p.Offset(at), at, false);
  const std::size_t afterVideo = p.Find(p.Place(0.5), [&](std::size_t i) { return video(i - 1); });
  if (afterVideo != TPlanner::npos)
    p.Add("duplicated-video-packet@50%", TExpect::Joins, p.Offset(afterVideo),
          p.Offset(afterVideo - 1));
  // H: the later part begins at a key picture, before its first PAT/PMT.
  for (double place : {0.3, 0.5}) {
    const std::size_t key =
        p.Find(p.Place(place), [&](std::size_t i) { return p.Unit(i).KeyStart; });
    if (key == TPlanner::npos) continue;
    const std::size_t end = p.Find(p.Offset(key) + 100 * 1000, any);
    if (end != TPlanner::npos)
      p.Add("H-overlap-100KB-before-pat" + At(place), TExpect::Joins, p.Offset(end), p.Offset(key));
  }
  p.AddGopCases(any);
  if (!cbr) return;
  // Runs of null packets: some missing, some doubled.
  const auto nullRun = [&](std::size_t length) {
    return p.Find(p.Place(0.3), [&](std::size_t i) {
      for (std::size_t k = i; k < i + length; ++k)
        if (k >= p.Count() || !p.Unit(k).Null) return false;
      return true;
    });
  };
  if (const std::size_t run = nullRun(10); run != TPlanner::npos)
    p.Add("gap-10-null-packets@30%", TExpect::NeverWrongBytes, p.Offset(run),
          p.Offset(run) + 10 * Packet);
  if (const std::size_t run = nullRun(12); run != TPlanner::npos)
    p.Add("overlap-12-null-packets@30%", TExpect::JoinsOrUnproven, p.Offset(run) + 12 * Packet,
          p.Offset(run));
}

void PlanElementary(TPlanner& p, std::uint64_t size) {
  for (double place : {0.3, 0.5}) {
    const auto at = static_cast<std::uint64_t>(place * static_cast<double>(size));
    p.Add("overlap-100-bytes" + At(place), TExpect::JoinsOrUnproven, at, at - 100);
  }
  const std::uint64_t at = size / 2;
  p.Add("overlap-300KB@50%", TExpect::Joins, at, at - std::min(FewHundredKb, at / 2));
}

}  // namespace

std::vector<TSeamCut> PlanCuts(const TStreamLayout& layout, TContainer container, bool cbr) {
  std::vector<TSeamCut> cuts;
  TPlanner planner(layout, cuts);
  if (container == TContainer::Program) PlanProgram(planner);
  if (container == TContainer::Transport) PlanTransport(planner, cbr);
  if (container == TContainer::Elementary) PlanElementary(planner, layout.Size);
  return cuts;
}

std::vector<TSeamCut> PlanTwoFilmCuts(const TStreamLayout& film) {
  std::vector<TSeamCut> cuts;
  TPlanner p(film, cuts);
  const auto pack = [&](std::size_t i) { return p.IsPack(i); };
  const std::size_t early = p.Find(p.Place(0.4), pack), late = p.Find(p.Place(0.6), pack);
  if (early != TPlanner::npos && late != TPlanner::npos) {
    p.Add("two-films-overlapping", TExpect::NeverProven, p.Offset(late), p.Offset(early));
  }
  return cuts;
}

}  // namespace morlint
