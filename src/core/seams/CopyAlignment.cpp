#include "core/seams/CopyAlignment.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "core/mpeg/Mpeg.h"
#include "core/mpeg/TransportStream.h"

namespace morlint {

namespace {

constexpr std::size_t WindowBytes = std::size_t{4} << 20;
constexpr std::size_t PeekBuffer = 4096;
// How far a run that agrees is followed to a unit that tells its time.
constexpr std::uint64_t MaxRunToTime = 4096;

// A copy's units through a window of its bytes; reading on in order reads
// each byte once.
class TUnitReader {
 public:
  TUnitReader(const TOpenFile& file, std::uint64_t base, std::uint64_t units, TUnitLayout layout)
      : mFile(std::make_unique<TReadFile>(file, PeekBuffer)),
        mBase(base),
        mUnits(units),
        mLayout(layout),
        mCapacity(std::max<std::uint64_t>(2 * WindowBytes / layout.Size, 4 * RunToMeet)) {}

  std::uint64_t Units() const { return mUnits; }
  // The unit's bytes (valid until the next call that reads); nullptr past the end.
  const std::uint8_t* Unit(std::uint64_t index) {
    if (index >= mUnits) return nullptr;
    if (index < mFirst || index >= mFirst + mHeld) Load(index);
    return mBytes.data() + (index - mFirst) * mLayout.Size;
  }
  // Holds [from, from + count) at once, so that pointers into it stay valid.
  void Hold(std::uint64_t from, std::uint64_t count) {
    const std::uint64_t end = std::min(mUnits, from + count);
    if (from < mFirst || end > mFirst + mHeld) Load(from);
  }

 private:
  void Load(std::uint64_t index) {
    mFirst = index;
    mHeld = std::min(mCapacity, mUnits - index);
    mBytes.resize(mHeld * mLayout.Size);
    const std::size_t got =
        mFile->PeekAt(mBase + index * mLayout.Size, mBytes.data(), mBytes.size());
    mHeld = got / mLayout.Size;
  }

  std::unique_ptr<TReadFile> mFile;  // read past its own buffer: the window is ours
  std::uint64_t mBase, mUnits;
  TUnitLayout mLayout;
  std::uint64_t mCapacity;
  std::vector<std::uint8_t> mBytes;
  std::uint64_t mFirst = 0, mHeld = 0;
};

int PidOf(const std::uint8_t* packet) { return (packet[1] & 0x1F) << 8 | packet[2]; }

// A unit that tells its place: not a null packet, not a sector of zeros.
bool Telling(const std::uint8_t* unit, const TUnitLayout& layout) {
  const std::uint8_t* checked = unit + layout.Prefix;
  if (layout.Transport) return ((checked[1] & 0x1F) << 8 | checked[2]) != NullPid;
  return std::any_of(unit, unit + layout.Size, [](std::uint8_t b) { return b != 0; });
}

// A unit that holds a time of its own: a PES header (with its time stamps)
// or a clock reference; every DVD sector begins with a pack header and its clock.
bool Timed(const std::uint8_t* unit, const TUnitLayout& layout) {
  const std::uint8_t* packet = unit + layout.Prefix;
  if (!layout.Transport) return unit[0] == 0 && unit[1] == 0 && unit[2] == 1;
  TTsPacket header;
  if (!ParseTsPacket(packet, header)) return false;
  const std::uint8_t* payload = packet + header.PayloadOffset;
  const bool pes = header.PayloadStart && header.PayloadOffset + 3 <= TsPacketSize &&
                   payload[0] == 0 && payload[1] == 0 && payload[2] == 1;
  return pes || header.HasPcr;
}

std::size_t HashOf(const std::uint8_t* unit, std::size_t size) {
  return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(unit), size));
}

constexpr std::size_t PayloadBytes = TsPacketSize - 4;

struct TMeeting {
  std::uint64_t Skip = 0;   // units of the first copy passed over
  std::uint64_t Other = 0;  // and of the other
};

}  // namespace

bool TUnitLayout::LinedUp(std::size_t copy, const std::uint8_t* unit) const {
  return !OwnPids() || FirstPids[copy].count(PidOf(unit + Prefix)) > 0;
}

namespace {

class TAligner {
 public:
  TAligner(const std::vector<const TOpenFile*>& copies, TUnitLayout layout, THost& host)
      : mHost(host) {
    mOut.Layout = layout;
    for (const TOpenFile* copy : copies) {
      std::uint64_t base = 0;
      if (layout.Transport) {
        std::vector<std::uint8_t> head(layout.Size * 8);
        TReadFile reader(*copy, PeekBuffer);
        const std::size_t got = reader.PeekAt(0, head.data(), head.size());
        const std::size_t sync = FindTsSync(head.data(), got, layout.Size);
        base = sync == NoSync ? 0 : sync;
      }
      const std::uint64_t size = copy->OpenedAs().Size;
      const std::uint64_t units = size > base ? (size - base) / layout.Size : 0;
      mOut.Base.push_back(base);
      mOut.Units.push_back(units);
      mOut.Checks.emplace_back(layout.Transport);
      mReaders.emplace_back(*copy, base, units, layout);
    }
    mSearch = std::max<std::uint64_t>(WindowBytes / layout.Size, 4 * RunToMeet);
  }

  TCopyAlignment Run() {
    const std::size_t n = mReaders.size();
    std::vector<std::uint64_t> at(n, 0);
    bool head = true;
    std::uint64_t steps = 0;
    while (true) {
      // Packets that are not lined up (each recorder's tables) go along.
      for (std::size_t k = 0; k < n; ++k)
        for (const std::uint64_t next = Next(k, at[k]); at[k] < next;) Observe(k, at[k]++);
      bool allEnded = true, anyEnded = false;
      for (std::size_t k = 0; k < n; ++k) {
        const bool ended = at[k] >= mReaders[k].Units();
        allEnded = allEnded && ended;
        anyEnded = anyEnded || ended;
      }
      if (allEnded) break;
      if (anyEnded) {
        AddStretch(at, Ends(), head, true);
        break;
      }
      if (AllAgree(at)) {
        for (std::size_t k = 0; k < n; ++k) Observe(k, at[k]++);
        ++mOut.AgreedUnits;
        head = false;
        if (++steps % 4096 == 0) {
          CheckStop(mHost);
          mHost.Progress(at[0] * mOut.Layout.Size, mOut.Units[0] * mOut.Layout.Size);
        }
        continue;
      }
      std::optional<std::vector<std::uint64_t>> met = Meet(at);
      if (!met && head) met = MeetAtHead();
      if (!met) {
        bool nearEnd = false;
        for (std::size_t k = 0; k < n; ++k)
          nearEnd = nearEnd || mReaders[k].Units() - at[k] < mSearch;
        if (!nearEnd) {
          mOut.PartedAt = at[0];
          break;
        }
        AddStretch(at, Ends(), head, true);
        break;
      }
      AddStretch(at, *met, head, false);
      head = false;
    }
    return std::move(mOut);
  }

 private:
  std::vector<std::uint64_t> Ends() const { return mOut.Units; }

  void Observe(std::size_t copy, std::uint64_t index) {
    mOut.Checks[copy].Observe(index, mReaders[copy].Unit(index) + mOut.Layout.Prefix);
  }

  void AddStretch(std::vector<std::uint64_t>& at, const std::vector<std::uint64_t>& to, bool head,
                  bool tail) {
    TCopyStretch stretch{at, to, head, tail};
    for (std::size_t k = 0; k < at.size(); ++k)
      for (; at[k] < to[k]; ++at[k]) Observe(k, at[k]);
    mOut.Stretches.push_back(std::move(stretch));
  }

  bool Same(std::size_t a, std::uint64_t x, std::size_t b, std::uint64_t y) {
    const std::uint8_t* first = mReaders[a].Unit(x);
    const std::uint8_t* second = mReaders[b].Unit(y);
    if (!first || !second) return false;
    if (!mOut.Layout.OwnPids()) return std::memcmp(first, second, mOut.Layout.Size) == 0;
    // Two recorders' packets of one stream: alike but for PID and counter.
    first += mOut.Layout.Prefix;
    second += mOut.Layout.Prefix;
    return FirstPid(a, first) == FirstPid(b, second) && (first[1] & 0xE0) == (second[1] & 0xE0) &&
           (first[3] & 0xF0) == (second[3] & 0xF0) &&
           std::memcmp(first + 4, second + 4, PayloadBytes) == 0;
  }

  int FirstPid(std::size_t copy, const std::uint8_t* packet) const {
    const auto pid = mOut.Layout.FirstPids[copy].find(PidOf(packet));
    return pid == mOut.Layout.FirstPids[copy].end() ? -1 : pid->second;
  }

  std::size_t Hash(std::size_t copy, const std::uint8_t* unit) const {
    if (!mOut.Layout.OwnPids()) return HashOf(unit, mOut.Layout.Size);
    const std::uint8_t* packet = unit + mOut.Layout.Prefix;
    return HashOf(packet + 4, PayloadBytes) ^ std::size_t(FirstPid(copy, packet));
  }

  bool Anchor(std::size_t copy, const std::uint8_t* unit) const {
    return Telling(unit, mOut.Layout) && mOut.Layout.LinedUp(copy, unit);
  }

  // The first unit from `index` on that is lined up; Units() when none.
  std::uint64_t Next(std::size_t copy, std::uint64_t index) {
    if (!mOut.Layout.OwnPids()) return std::min(index, mReaders[copy].Units());
    for (; index < mReaders[copy].Units(); ++index)
      if (mOut.Layout.LinedUp(copy, mReaders[copy].Unit(index))) return index;
    return index;
  }

  // The unit `count` lined-up units on from `index` (a lined-up one).
  std::uint64_t Step(std::size_t copy, std::uint64_t index, std::uint64_t count) {
    if (!mOut.Layout.OwnPids()) return index + count;
    for (; count > 0 && index < mReaders[copy].Units(); --count) index = Next(copy, index + 1);
    return index;
  }

  // Lined-up units in [from, to).
  std::uint64_t Count(std::size_t copy, std::uint64_t from, std::uint64_t to) {
    if (!mOut.Layout.OwnPids()) return to - from;
    std::uint64_t count = 0;
    for (std::uint64_t index = Next(copy, from); index < to; index = Next(copy, index + 1)) ++count;
    return count;
  }

  bool AllAgree(const std::vector<std::uint64_t>& at) {
    for (std::size_t k = 1; k < at.size(); ++k)
      if (!Same(0, at[0], k, at[k])) return false;
    return true;
  }

  // RunToMeet units agree from x and y on, and on up to one that tells its
  // time (a sound that repeats, a still picture, repeats its packets too); or
  // all up to the end of either.
  bool RunAgrees(std::size_t a, std::uint64_t x, std::size_t b, std::uint64_t y) {
    bool timed = false;
    for (std::uint64_t t = 0; t < RunToMeet + MaxRunToTime; ++t) {
      x = Next(a, x);
      y = Next(b, y);
      if (x >= mReaders[a].Units() || y >= mReaders[b].Units()) return t > 0;
      if (!Same(a, x, b, y)) return false;
      timed = timed || Timed(mReaders[a].Unit(x), mOut.Layout);
      if (timed && t + 1 >= RunToMeet) return true;
      ++x;
      ++y;
    }
    return false;
  }

  // Where copy `other` meets the first copy again from its `skipFrom`-th unit
  // on: the meeting that passes over the fewest units in either.
  std::optional<TMeeting> MeetOne(const std::vector<std::uint64_t>& at, std::size_t other,
                                  std::uint64_t skipFrom) {
    TUnitReader& reader = mReaders[other];
    reader.Hold(at[other], mSearch + RunToMeet);
    std::unordered_multimap<std::size_t, std::uint64_t> places;
    for (std::uint64_t j = 0; j < mSearch; ++j) {
      const std::uint8_t* unit = reader.Unit(at[other] + j);
      if (!unit) break;
      if (Anchor(other, unit)) places.emplace(Hash(other, unit), j);
    }
    mReaders[0].Hold(at[0] + skipFrom, mSearch + RunToMeet);
    std::optional<TMeeting> best;
    for (std::uint64_t i = skipFrom; i < skipFrom + mSearch; ++i) {
      if (best && i > std::max(best->Skip, best->Other)) break;
      const std::uint8_t* unit = mReaders[0].Unit(at[0] + i);
      if (!unit) break;
      if (!Anchor(0, unit)) continue;
      const auto [from, to] = places.equal_range(Hash(0, unit));
      for (auto place = from; place != to; ++place) {
        const std::uint64_t j = place->second;
        if (best && std::max(i, j) >= std::max(best->Skip, best->Other)) continue;
        if (RunAgrees(0, at[0] + i, other, at[other] + j)) best = TMeeting{i, j};
      }
    }
    return best;
  }

  // Each copy's place where the first copy is `skip` units on from `at`: as
  // many lined-up units past its own meeting as the first copy is past its.
  std::vector<std::uint64_t> Combine(const std::vector<std::uint64_t>& at,
                                     const std::vector<TMeeting>& meetings, std::uint64_t skip) {
    std::vector<std::uint64_t> met(at.size());
    met[0] = at[0] + skip;
    for (std::size_t k = 1; k < at.size(); ++k)
      met[k] = Step(k, at[k] + meetings[k].Other, Count(0, at[0] + meetings[k].Skip, at[0] + skip));
    return met;
  }

  // The next place from `at` on where every copy holds the same units again.
  std::optional<std::vector<std::uint64_t>> Meet(const std::vector<std::uint64_t>& at) {
    std::uint64_t skipFrom = 0;
    for (int attempt = 0; attempt < 64; ++attempt) {
      std::vector<TMeeting> meetings(at.size());
      std::uint64_t skip = 0;
      for (std::size_t k = 1; k < at.size(); ++k) {
        const std::optional<TMeeting> meeting = MeetOne(at, k, skipFrom);
        if (!meeting) return std::nullopt;
        meetings[k] = *meeting;
        skip = std::max(skip, meeting->Skip);
      }
      std::vector<std::uint64_t> met = Combine(at, meetings, skip);
      bool all = true;
      for (std::size_t k = 1; k < at.size(); ++k) all = all && RunAgrees(0, met[0], k, met[k]);
      if (all) return met;
      skipFrom = skip + 1;
    }
    return std::nullopt;
  }

  // The first unit from `from` on in the copy that tells its place and time.
  std::optional<std::uint64_t> FirstTimed(std::size_t copy) {
    for (std::uint64_t j = 0; j < mSearch; ++j) {
      const std::uint8_t* unit = mReaders[copy].Unit(j);
      if (!unit) break;
      if (Anchor(copy, unit) && Timed(unit, mOut.Layout)) return j;
    }
    return std::nullopt;
  }

  // Where copy `in` holds copy `of`'s first timed unit, searched through all of `in`.
  std::optional<TMeeting> Find(std::size_t of, std::size_t in) {
    const std::optional<std::uint64_t> first = FirstTimed(of);
    if (!first) return std::nullopt;
    const std::size_t key = Hash(of, mReaders[of].Unit(*first));
    for (std::uint64_t i = 0; i < mReaders[in].Units(); ++i) {
      if (i % 65536 == 0) CheckStop(mHost);
      const std::uint8_t* unit = mReaders[in].Unit(i);
      if (!Anchor(in, unit) || Hash(in, unit) != key) continue;
      if (RunAgrees(in, i, of, *first)) return TMeeting{i, *first};
    }
    return std::nullopt;
  }

  // Copies that begin far apart (one recording started later): each other
  // copy's first timed unit looked for through the whole of the first copy,
  // or the first copy's through it.
  std::optional<std::vector<std::uint64_t>> MeetAtHead() {
    std::vector<TMeeting> meetings(mReaders.size());
    std::uint64_t skip = 0;
    for (std::size_t k = 1; k < mReaders.size(); ++k) {
      std::optional<TMeeting> meeting = Find(k, 0);
      if (!meeting)
        if (const std::optional<TMeeting> back = Find(0, k))
          meeting = TMeeting{back->Other, back->Skip};
      if (!meeting) return std::nullopt;
      meetings[k] = *meeting;
      skip = std::max(skip, meeting->Skip);
    }
    const std::vector<std::uint64_t> met =
        Combine(std::vector<std::uint64_t>(mReaders.size(), 0), meetings, skip);
    for (std::size_t k = 1; k < mReaders.size(); ++k)
      if (!RunAgrees(0, met[0], k, met[k])) return std::nullopt;
    return met;
  }

  THost& mHost;
  TCopyAlignment mOut;
  std::vector<TUnitReader> mReaders;
  std::uint64_t mSearch = 0;
};

}  // namespace

TCopyAlignment AlignCopies(const std::vector<const TOpenFile*>& copies, TUnitLayout layout,
                           THost& host) {
  return TAligner(copies, layout, host).Run();
}

}  // namespace morlint
