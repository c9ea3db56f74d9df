// The seam of two H.264 transport-stream parts ordered by their clock, about
// 1 GB together at a broadcast rate (8 Mbit/s of video) with 30 seconds of
// overlap: the seam search alone and the whole join, each next to `cat` of
// the parts, and the search next to reading the earlier part once (dd: cat
// into /dev/null reads nothing here), measured side by side in one run.
// Bytes read are what the process passed through read calls (/proc/self/io
// rchar), the page cache included.
//
//   clock_seam_bench [MB of the recording]   (default 1000)

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/commands/Commands.h"
#include "core/commands/RunJoin.h"
#include "core/io/FileSize.h"
#include "core/model/Sources.h"
#include "core/seams/ClockSeam.h"
#include "support/CountingHost.h"
#include "support/MediaMaker.h"
#include "support/RecorderCopy.h"

using namespace morlint;

namespace {

constexpr double PieceSeconds = 40;
constexpr double OverlapSeconds = 30;
constexpr std::uint64_t Packet = 188;

double Seconds(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Bytes this process has read so far.
std::uint64_t BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

// 40 seconds of noisy pictures and a tone, as hard to compress as a
// broadcast; made once and kept with the tests' media.
std::string Piece() {
  return MakeStreamWithFfmpeg(
      "bench-h264-8mbit-40s",
      {"-f",       "lavfi",    "-i",       "testsrc2=size=1280x720:rate=25,noise=alls=20:allf=t",
       "-f",       "lavfi",    "-i",       "sine=frequency=440:sample_rate=48000",
       "-t",       "40",       "-c:v",     "libx264",
       "-preset",  "veryfast", "-pix_fmt", "yuv420p",
       "-b:v",     "8M",       "-maxrate", "8M",
       "-bufsize", "4M",       "-g",       "50",
       "-bf",      "2",        "-c:a",     "mp2",
       "-b:a",     "192k",     "-f",       "mpegts"});
}

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

struct TBest {
  double Time = 1e9;
  std::uint64_t Read = 0;
  void Take(double time, std::uint64_t read) {
    Time = std::min(Time, time);
    Read = read;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t wantedMB = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000;
  const std::string dir = std::filesystem::temp_directory_path() /
                          ("morlint-clock-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string recording = dir + "/recording.ts", a = dir + "/a.ts", b = dir + "/b.ts";
  const std::string joined = dir + "/joined.ts", catted = dir + "/cat.ts";

  // The piece looped with its clock going on: a real stream of rising PTS.
  const std::string piece = Piece();
  const std::uint64_t pieceSize = std::filesystem::file_size(piece);
  const std::uint64_t loops = std::max<std::uint64_t>(1, wantedMB * 1000000 / pieceSize);
  if (!Run("ffmpeg -nostdin -hide_banner -loglevel error -y -stream_loop " +
           std::to_string(loops - 1) + " -i '" + piece + "' -c copy -f mpegts '" + recording + "'"))
    return 1;
  const std::uint64_t size = std::filesystem::file_size(recording);
  const double seconds = PieceSeconds * static_cast<double>(loops);
  const std::uint64_t overlap =
      static_cast<std::uint64_t>(static_cast<double>(size) * OverlapSeconds / seconds);
  const std::uint64_t middle = size / 2;
  const std::uint64_t aEnd = (middle + overlap / 2) / Packet * Packet;
  const std::uint64_t bBegin = (middle - overlap / 2) / Packet * Packet;
  CopyRange(recording, 0, aEnd, a);
  CopyRange(recording, bBegin, size, b);
  // A second recorder's copy of the later part: PIDs, tables and counters of its own.
  const std::string copy = dir + "/b-copy.ts";
  std::map<int, int> ownPids;
  for (int pid : StreamPidsOf(recording)) ownPids[pid] = 0x200 + static_cast<int>(ownPids.size());
  WriteRecorderCopy(recording, bBegin, size / Packet * Packet, {ownPids}, copy);
  std::filesystem::remove(recording);
  ::sync();  // no write-back of the parts while the rounds run

  TCountingHost host;
  TSession session;
  std::uint64_t read = BytesRead();
  auto started = std::chrono::steady_clock::now();
  AddSourceFile(session, a, host);
  AddSourceFile(session, b, host);
  const double surveyTime = Seconds(started);
  const std::uint64_t surveyRead = BytesRead() - read;
  if (!CheckSources(session.Sources) || !OrderedByClock(session.Sources[0])) {
    std::fprintf(stderr, "the two parts form no chain ordered by the clock\n");
    return 1;
  }
  session.TargetFile = joined;

  const std::string catAll = "cat '" + a + "' '" + b + "' > '" + catted + "'";
  const std::string readEarlier = "dd if='" + a + "' of=/dev/null bs=1M status=none";
  TBest search, copySearch, join, catBoth, readOne;
  TClockSeam seam, copySeam;
  TSourceEntry copyEntry = session.Sources[1];
  copyEntry.FileName = copy;
  std::uint64_t joinedSize = 0;
  // Alternating rounds; each output is removed at once, so that its pages
  // are not written back during the next round.
  for (int round = 0; round < 5; ++round) {
    {
      const TOpenFile earlier(session.Sources[0].FileName), later(session.Sources[1].FileName);
      read = BytesRead();
      started = std::chrono::steady_clock::now();
      seam = FindClockSeam(session.Sources[0], earlier, session.Sources[1], later, host);
      search.Take(Seconds(started), BytesRead() - read);
    }
    {
      const TOpenFile earlier(session.Sources[0].FileName), later(copy);
      read = BytesRead();
      started = std::chrono::steady_clock::now();
      copySeam = FindClockSeam(session.Sources[0], earlier, copyEntry, later, host);
      copySearch.Take(Seconds(started), BytesRead() - read);
    }
    read = BytesRead();
    started = std::chrono::steady_clock::now();
    if (RunJoin(session, host) != TJoinOutcome::Completed) {
      std::fprintf(stderr, "join failed\n");
      return 1;
    }
    join.Take(Seconds(started), BytesRead() - read);
    joinedSize = FileSizeBytes(joined);
    std::filesystem::remove(joined);

    started = std::chrono::steady_clock::now();
    if (!Run(catAll)) return 1;
    catBoth.Take(Seconds(started), 0);
    std::filesystem::remove(catted);

    started = std::chrono::steady_clock::now();
    if (!Run(readEarlier)) return 1;
    readOne.Take(Seconds(started), 0);
  }

  const auto mb = [](std::uint64_t bytes) { return static_cast<double>(bytes) / 1e6; };
  const std::uint64_t sizeA = std::filesystem::file_size(a), sizeB = std::filesystem::file_size(b);
  std::printf(
      "recording: %llu loops of %.0f s, %.1f MB; parts %.1f MB and %.1f MB, overlap %.1f "
      "MB (%.0f s)\n",
      static_cast<unsigned long long>(loops), PieceSeconds, mb(size), mb(sizeA), mb(sizeB),
      mb(aEnd - bBegin), OverlapSeconds);
  std::printf("seam: %s, %llu bytes agree, later part copied from %llu; joined %.1f MB\n",
              seam.Seam.Kind == TSeamKind::OverlapAfterLastHeader ? "overlap found" : "other",
              static_cast<unsigned long long>(seam.Seam.AgreeingBytes),
              static_cast<unsigned long long>(seam.LaterFirst), mb(joinedSize));
  std::printf("survey of both parts (Add): %.3f s, read %.1f MB (not in the ratios)\n", surveyTime,
              mb(surveyRead));
  std::printf("seam search alone: best %.3f s, read %.1f MB (%.3f of the earlier part)\n",
              search.Time, mb(search.Read), mb(search.Read) / mb(sizeA));
  std::printf(
      "recorder's copy:   best %.3f s, read %.1f MB (%.3f of the earlier part), %llu packets "
      "agree\n",
      copySearch.Time, mb(copySearch.Read), mb(copySearch.Read) / mb(sizeA),
      static_cast<unsigned long long>(copySeam.Seam.AgreeingPackets));
  std::printf("whole join:        best %.3f s, read %.1f MB (%.3f of both parts)\n", join.Time,
              mb(join.Read), mb(join.Read) / mb(sizeA + sizeB));
  std::printf("dd a > /dev/null:  best %.3f s\n", readOne.Time);
  std::printf("cat a b > c:       best %.3f s\n", catBoth.Time);
  std::printf("ratio search / cat a b: %.2f\n", search.Time / catBoth.Time);
  std::printf("ratio search / dd a:    %.2f\n", search.Time / readOne.Time);
  std::printf("ratio copy search / cat a b: %.2f\n", copySearch.Time / catBoth.Time);
  std::printf("ratio join / cat a b:   %.2f\n", join.Time / catBoth.Time);
  std::filesystem::remove_all(dir);
  return 0;
}
