#pragma once
// A second recorder's copy of a transport stream, as a receiver of its own
// writes it: its own PAT and PMT in front and in place of the original's,
// PIDs of its own, streams left out, continuity counters counted afresh.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace morlint {

struct TRecorderRecipe {
  std::map<int, int> Pids;  // original PID -> the copy's; a PID mapped to -1 is left out
  int PmtPid = 0x1000;      // the copy's PMT
  int FirstCounter = 5;     // where the copy's continuity counters begin
  // The copy begins with a picture a decoder can start with (a video packet
  // with the random access indicator), each other stream with its first PES
  // that begins some packets later (its sound set up a moment after).
  bool BeginsAtPicture = false;
};

// Writes the packets [begin, end) of the 188-byte transport stream `from` (both
// multiples of 188) to `to` as that recorder would.
void WriteRecorderCopy(const std::string& from, std::uint64_t begin, std::uint64_t end,
                       const TRecorderRecipe& recipe, const std::string& to);

// The original PIDs of the streams of the file's first PMT, in its order.
std::vector<int> StreamPidsOf(const std::string& path);

// The packets of `file` whose PID `streams` names, as that stream's number
// and the packet's bytes after its header (PIDs and counters left out).
using TStreamPacket = std::pair<int, std::array<std::uint8_t, 184>>;
std::vector<TStreamPacket> StreamPackets(const std::string& file,
                                         const std::map<int, int>& streams);

}  // namespace morlint
