#include "core/seams/TransportStreamRun.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "core/mpeg/Mpeg.h"
#include "core/mpeg/PesClock.h"
#include "core/mpeg/TransportStream.h"

namespace morlint {

namespace {

struct TPacketAt {
  std::size_t Index = 0;  // of the packet's first byte (its prefix) in the window
  TTsPacket Packet;
};

struct TPackets {
  std::optional<std::size_t> BrokeAt;  // where a sync byte is missing
  std::vector<TPacketAt> All;
};

TPackets ReadPackets(const TSeamWindow& w, std::size_t packetSize, bool& found) {
  TPackets packets;
  const std::size_t prefix = packetSize - TsPacketSize;
  const std::uint8_t* data = w.Bytes.data();
  const std::size_t sync = FindTsSync(data, std::min(w.Bytes.size(), w.Boundary), packetSize);
  found = sync != NoSync;
  if (!found) return packets;
  for (std::size_t at = sync - prefix; at + packetSize <= w.Bytes.size(); at += packetSize) {
    TPacketAt p{at, {}};
    if (!ParseTsPacket(data + at + prefix, p.Packet)) {
      packets.BrokeAt = at;
      return packets;
    }
    packets.All.push_back(p);
  }
  return packets;
}

TRuleRun SyncBytes(const TPackets& packets, bool found, const TSeamWindow& w) {
  TRuleRun run{TRunRule::SyncBytes, TRunVerdict::CannotTell, 0, std::nullopt};
  if (!found) return run;
  run.Verdict = packets.BrokeAt ? TRunVerdict::Breaks : TRunVerdict::RunsOn;
  if (packets.BrokeAt) run.Offset = w.Joined(*packets.BrokeAt);
  return run;
}

// The packet repeats the one before it but for its PCR: a duplicate.
bool RepeatsBesidesPcr(const std::uint8_t* a, const std::uint8_t* b, const TTsPacket& pa,
                       const TTsPacket& pb) {
  if (pa.HasPcr != pb.HasPcr) return false;
  if (!pa.HasPcr) return std::memcmp(a, b, TsPacketSize) == 0;
  constexpr std::size_t PcrFrom = 6, PcrEnd = 12;
  return std::memcmp(a, b, PcrFrom) == 0 &&
         std::memcmp(a + PcrEnd, b + PcrEnd, TsPacketSize - PcrEnd) == 0;
}

// Each PID's counter steps by one from its last packet with payload before
// the cut to its first after; a repeated counter is a duplicate only when
// the packet repeats, and a discontinuity the packet announces is no gap.
TRuleRun Continuity(const TPackets& packets, bool found, const TSeamWindow& w,
                    std::size_t packetSize) {
  TRuleRun run{TRunRule::Continuity, TRunVerdict::CannotTell, 0, std::nullopt};
  if (!found) return run;
  const std::size_t prefix = packetSize - TsPacketSize;
  std::map<int, const TPacketAt*> last, first;
  for (const TPacketAt& p : packets.All) {
    if (!p.Packet.HasPayload || p.Packet.Pid == NullPid) continue;
    if (p.Index < w.Boundary)
      last[p.Packet.Pid] = &p;
    else
      first.emplace(p.Packet.Pid, &p);
  }
  std::int64_t doubled = 0;
  bool seen = false;
  for (const auto& [pid, after] : first) {
    const auto before = last.find(pid);
    if (before == last.end()) continue;
    seen = true;
    const TTsPacket& a = before->second->Packet;
    const TTsPacket& b = after->Packet;
    if (b.Discontinuity || b.Continuity == (a.Continuity + 1) % 16) continue;
    const bool breaks = b.Continuity != a.Continuity ||
                        !RepeatsBesidesPcr(w.Bytes.data() + before->second->Index + prefix,
                                           w.Bytes.data() + after->Index + prefix, a, b);
    if (breaks) {
      if (run.Verdict != TRunVerdict::Breaks || w.Joined(after->Index) < run.Offset) {
        run.Verdict = TRunVerdict::Breaks;
        run.Offset = w.Joined(after->Index);
        // The counter tells the packets missing modulo 16 only: 15 for a repeat.
        const int lost = (b.Continuity - a.Continuity - 1 + 32) % 16;
        run.MissingBytes = static_cast<std::int64_t>(lost * packetSize);
      }
    } else if (run.Verdict != TRunVerdict::Breaks) {
      run.Verdict = TRunVerdict::Doubled;
      run.Offset = std::max<std::uint64_t>(run.Offset, w.Joined(after->Index));
      doubled += static_cast<std::int64_t>(packetSize);
    }
  }
  if (run.Verdict == TRunVerdict::Doubled) run.MissingBytes = -doubled;
  if (run.Verdict == TRunVerdict::CannotTell && seen) run.Verdict = TRunVerdict::RunsOn;
  return run;
}

// A constant-rate stream: over every PCR interval of the tail the PCR steps
// by the same 27 MHz ticks per byte (to its rounding, a tick). Then the
// bytes between the PCRs on either side of the cut are their step's: whole
// packets missing or doubled, so anything under half a packet is the clock's
// rounding; a variable rate tells nothing here.
TRuleRun PcrRate(const TPackets& packets, bool found, const TSeamWindow& w,
                 std::size_t packetSize) {
  TRuleRun run{TRunRule::PcrRate, TRunVerdict::CannotTell, 0, std::nullopt};
  if (!found) return run;
  int pid = -1;
  std::vector<const TPacketAt*> tail, head;
  for (const TPacketAt& p : packets.All) {
    if (!p.Packet.HasPcr || (pid >= 0 && p.Packet.Pid != pid)) continue;
    pid = p.Packet.Pid;
    (p.Index < w.Boundary ? tail : head).push_back(&p);
  }
  if (tail.size() < 3 || head.empty() || head.front()->Packet.Discontinuity) return run;
  const auto bytes = [](const TPacketAt* a, const TPacketAt* b) {
    return static_cast<double>(b->Index - a->Index);
  };
  const double ticksPerByte =
      static_cast<double>(SystemClockStep(tail.front()->Packet.Pcr, tail.back()->Packet.Pcr)) /
      bytes(tail.front(), tail.back());
  constexpr double Rounding = 2.0;
  for (std::size_t i = 1; i < tail.size(); ++i) {
    const double step =
        static_cast<double>(SystemClockStep(tail[i - 1]->Packet.Pcr, tail[i]->Packet.Pcr));
    if (std::abs(step - bytes(tail[i - 1], tail[i]) * ticksPerByte) > Rounding) return run;
  }
  const TPacketAt* a = tail.back();
  const TPacketAt* b = head.front();
  double step = static_cast<double>(SystemClockStep(a->Packet.Pcr, b->Packet.Pcr));
  const double wrap = static_cast<double>(PtsWrap * PcrPerTick);
  if (step > wrap / 2) step -= wrap;  // back: bytes doubled
  const double missing = step / ticksPerByte - bytes(a, b);
  if (std::abs(missing) < static_cast<double>(packetSize) / 2) {
    run.Verdict = TRunVerdict::RunsOn;
    return run;
  }
  run.Verdict = missing > 0 ? TRunVerdict::Breaks : TRunVerdict::Doubled;
  run.Offset = w.Joined(b->Index);
  run.MissingBytes = std::llround(missing);
  return run;
}

}  // namespace

std::vector<TRuleRun> TransportStreamRules(const TSeamWindow& w, std::size_t packetSize) {
  bool found = false;
  const TPackets packets = ReadPackets(w, packetSize, found);
  return {SyncBytes(packets, found, w), Continuity(packets, found, w, packetSize),
          PcrRate(packets, found, w, packetSize)};
}

}  // namespace morlint
