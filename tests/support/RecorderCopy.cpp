#include "support/RecorderCopy.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "support/TempDir.h"

namespace morlint {

namespace {

constexpr std::size_t Packet = 188;

int PidOf(const std::uint8_t* p) { return (p[1] & 0x1F) << 8 | p[2]; }

std::uint32_t Crc32(const std::vector<std::uint8_t>& bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::uint8_t byte : bytes) {
    crc ^= std::uint32_t{byte} << 24;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000 ? crc << 1 ^ 0x04C11DB7 : crc << 1;
  }
  return crc;
}

// A section with its length filled in and its CRC appended.
std::vector<std::uint8_t> Section(std::vector<std::uint8_t> s) {
  const std::size_t length = s.size() - 3 + 4;
  s[1] = static_cast<std::uint8_t>(0xB0 | length >> 8);
  s[2] = static_cast<std::uint8_t>(length);
  const std::uint32_t crc = Crc32(s);
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<std::uint8_t>(crc >> shift));
  return s;
}

std::array<std::uint8_t, Packet> SectionPacket(int pid, int counter,
                                               const std::vector<std::uint8_t>& section) {
  std::array<std::uint8_t, Packet> p;
  p.fill(0xFF);
  p[0] = 0x47;
  p[1] = static_cast<std::uint8_t>(0x40 | pid >> 8);
  p[2] = static_cast<std::uint8_t>(pid);
  p[3] = static_cast<std::uint8_t>(0x10 | (counter & 0x0F));
  p[4] = 0;  // pointer field
  std::memcpy(p.data() + 5, section.data(), section.size());
  return p;
}

struct TPmtStream {
  int Type, Pid;
  std::vector<std::uint8_t> Info;
};

struct TOriginalMap {
  int PmtPid = -1, PcrPid = -1;
  std::vector<TPmtStream> Streams;
};

// The first PAT and PMT of a stream whose sections each fit in one packet.
TOriginalMap ReadMap(const std::vector<std::uint8_t>& bytes) {
  TOriginalMap map;
  for (std::size_t at = 0; at + Packet <= bytes.size(); at += Packet) {
    const std::uint8_t* p = bytes.data() + at;
    if (p[0] != 0x47 || !(p[1] & 0x40)) continue;
    const std::uint8_t* s = p + 5 + p[4];
    if (PidOf(p) == 0 && map.PmtPid < 0) map.PmtPid = (s[10] & 0x1F) << 8 | s[11];
    if (PidOf(p) != map.PmtPid || s[0] != 0x02) continue;
    const std::size_t end = 3 + ((s[1] & 0x0F) << 8 | s[2]) - 4;
    map.PcrPid = (s[8] & 0x1F) << 8 | s[9];
    for (std::size_t i = 12 + ((s[10] & 0x0F) << 8 | s[11]); i + 5 <= end;) {
      const std::size_t info = (s[i + 3] & 0x0F) << 8 | s[i + 4];
      map.Streams.push_back(
          {s[i], (s[i + 1] & 0x1F) << 8 | s[i + 2], {s + i + 5, s + i + 5 + info}});
      i += 5 + info;
    }
    return map;
  }
  throw std::runtime_error("no PAT and PMT");
}

}  // namespace

void WriteRecorderCopy(const std::string& from, std::uint64_t begin, std::uint64_t end,
                       const TRecorderRecipe& recipe, const std::string& to) {
  const std::vector<std::uint8_t> bytes = ReadAll(from);
  const TOriginalMap original = ReadMap(bytes);
  const auto mapped = [&](int pid) {
    const auto found = recipe.Pids.find(pid);
    return found == recipe.Pids.end() ? pid : found->second;
  };
  std::vector<std::uint8_t> pmt = {0x02, 0, 0, 0x00, 0x01, 0xC1, 0x00, 0x00};
  const int pcr = mapped(original.PcrPid);
  pmt.insert(pmt.end(),
             {static_cast<std::uint8_t>(0xE0 | pcr >> 8), static_cast<std::uint8_t>(pcr), 0xF0, 0});
  for (const TPmtStream& stream : original.Streams) {
    const int pid = mapped(stream.Pid);
    if (pid < 0) continue;
    pmt.insert(
        pmt.end(),
        {static_cast<std::uint8_t>(stream.Type), static_cast<std::uint8_t>(0xE0 | pid >> 8),
         static_cast<std::uint8_t>(pid), static_cast<std::uint8_t>(0xF0 | stream.Info.size() >> 8),
         static_cast<std::uint8_t>(stream.Info.size())});
    pmt.insert(pmt.end(), stream.Info.begin(), stream.Info.end());
  }
  const std::vector<std::uint8_t> pmtSection = Section(pmt);
  const std::vector<std::uint8_t> patSection =
      Section({0x00, 0, 0, 0x00, 0x01, 0xC1, 0x00, 0x00, 0x00, 0x01,
               static_cast<std::uint8_t>(0xE0 | recipe.PmtPid >> 8),
               static_cast<std::uint8_t>(recipe.PmtPid)});

  std::map<int, int> counters;
  const auto next = [&](int pid) {
    auto [it, fresh] = counters.try_emplace(pid, recipe.FirstCounter);
    return it->second++;
  };
  // Which streams the copy has begun, when it begins at a picture.
  std::vector<int> begun;
  std::uint64_t sinceVideo = 0;  // packets since the video began
  constexpr std::uint64_t SoundLater = 20;
  int video = -1;
  for (const TPmtStream& stream : original.Streams)
    if (video < 0 && (stream.Type == 0x1B || stream.Type == 0x24 || stream.Type == 0x02))
      video = stream.Pid;
  const auto Begun = [&](const std::uint8_t* p, int pid) {
    if (!recipe.BeginsAtPicture || std::find(begun.begin(), begun.end(), pid) != begun.end())
      return true;
    const bool start = (p[1] & 0x40) != 0;
    const bool randomAccess = (p[3] & 0x20) && p[4] > 0 && (p[5] & 0x40);
    const bool videoBegun = std::find(begun.begin(), begun.end(), video) != begun.end();
    if (videoBegun) ++sinceVideo;
    if (pid == video ? !(start && randomAccess) : !(start && sinceVideo > SoundLater)) return false;
    begun.push_back(pid);
    return true;
  };
  std::vector<std::uint8_t> out;
  const auto put = [&](const std::array<std::uint8_t, Packet>& p) {
    out.insert(out.end(), p.begin(), p.end());
  };
  put(SectionPacket(0, next(0), patSection));
  put(SectionPacket(recipe.PmtPid, next(recipe.PmtPid), pmtSection));
  for (std::uint64_t at = begin; at + Packet <= end; at += Packet) {
    std::array<std::uint8_t, Packet> p;
    std::memcpy(p.data(), bytes.data() + at, Packet);
    const int pid = PidOf(p.data());
    if (pid == 0) {
      put(SectionPacket(0, next(0), patSection));
    } else if (pid == original.PmtPid) {
      put(SectionPacket(recipe.PmtPid, next(recipe.PmtPid), pmtSection));
    } else if (const int copy = mapped(pid); copy >= 0 && Begun(p.data(), pid)) {
      p[1] = static_cast<std::uint8_t>((p[1] & 0xE0) | copy >> 8);
      p[2] = static_cast<std::uint8_t>(copy);
      // Only a packet with payload counts on.
      if (p[3] & 0x10) p[3] = static_cast<std::uint8_t>((p[3] & 0xF0) | (next(copy) & 0x0F));
      put(p);
    }
  }
  WriteAll(to, out);
}

std::vector<int> StreamPidsOf(const std::string& path) {
  std::vector<int> pids;
  for (const TPmtStream& stream : ReadMap(ReadAll(path)).Streams) pids.push_back(stream.Pid);
  return pids;
}

std::vector<TStreamPacket> StreamPackets(const std::string& file,
                                         const std::map<int, int>& streams) {
  const std::vector<std::uint8_t> bytes = ReadAll(file);
  std::vector<TStreamPacket> packets;
  for (std::size_t at = 0; at + Packet <= bytes.size(); at += Packet) {
    const std::uint8_t* p = bytes.data() + at;
    const auto stream = streams.find(PidOf(p));
    if (stream == streams.end()) continue;
    TStreamPacket packet{stream->second, {}};
    std::memcpy(packet.second.data(), p + 4, 184);
    packets.push_back(packet);
  }
  return packets;
}

}  // namespace morlint
