// How long a whole join (seam search and copy) takes next to `cat` of the same
// two parts, measured side by side in one run. Prints the ratio join / cat.
//
//   join_bench [MiB per part]   (default 300)

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Commands.h"
#include "core/FileSize.h"
#include "core/GopScanner.h"
#include "core/Join.h"
#include "core/Sources.h"
#include "core/TimecodeText.h"
#include "support/CountingHost.h"
#include "support/SyntheticStream.h"

using namespace morlint;

namespace {

// A synthetic program stream: packs of 2324 bytes with a pack header and a
// PES header each, picture and slice start codes every few hundred bytes, and
// a GOP header with a fresh time code about every 150 KB; payload is random.
class TStreamWriter {
 public:
  TStreamWriter(std::uint64_t aEnd, std::uint64_t bBegin, const std::string& a,
                const std::string& b)
      : AEnd(aEnd), BBegin(bBegin), A(a, std::ios::binary), B(b, std::ios::binary) {
    std::uint64_t x = 88172645463325252ull;
    Noise.resize(1 << 22);
    for (auto& byte : Noise) {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      byte = static_cast<std::uint8_t>(x);
    }
  }

  void Write(std::uint64_t total) {
    std::vector<std::uint8_t> pack(2324);
    std::uint64_t noiseAt = 0;
    int gop = 0;
    std::uint64_t sinceGop = 1 << 30;
    while (Pos < total) {
      std::copy_n(Noise.begin() + static_cast<std::ptrdiff_t>(noiseAt % (Noise.size() - 4096)),
                  pack.size(), pack.begin());
      noiseAt += 7919;
      Put(pack, 0, {0x00, 0x00, 0x01, 0xBA});
      Put(pack, 14, {0x00, 0x00, 0x01, 0xE0});
      if (sinceGop >= 150000) {
        Put(pack, 40, GopHeader(gop++));
        sinceGop = 0;
      }
      for (std::size_t at = 300; at + 4 < pack.size(); at += 400)
        Put(pack, at, {0x00, 0x00, 0x01, 0x01});
      Emit(pack.data(), std::min<std::uint64_t>(pack.size(), total - Pos));
      sinceGop += pack.size();
    }
  }

 private:
  static std::vector<std::uint8_t> GopHeader(int index) {
    // 12 pictures per GOP at 25 per second
    const int pictures = index * 12;
    const auto header = GopHeaderBytes(FormatTimecode(pictures / 90000 % 24, pictures / 1500 % 60,
                                                      pictures / 25 % 60, pictures % 25));
    return {header.begin(), header.end()};
  }
  static void Put(std::vector<std::uint8_t>& pack, std::size_t at,
                  const std::vector<std::uint8_t>& bytes) {
    std::copy(bytes.begin(), bytes.end(), pack.begin() + static_cast<std::ptrdiff_t>(at));
  }
  void Emit(const std::uint8_t* data, std::uint64_t count) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::uint64_t end = Pos + count;
    if (Pos < AEnd) A.write(bytes, static_cast<std::streamsize>(std::min(end, AEnd) - Pos));
    if (end > BBegin) {
      const std::uint64_t from = std::max(Pos, BBegin);
      B.write(bytes + (from - Pos), static_cast<std::streamsize>(end - from));
    }
    Pos = end;
  }

  const std::uint64_t AEnd, BBegin;
  std::ofstream A, B;
  std::vector<std::uint8_t> Noise;
  std::uint64_t Pos = 0;
};

double Seconds(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t partMiB = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 300;
  const std::uint64_t part = partMiB << 20;
  const std::uint64_t overlap = part / 8;
  const std::uint64_t total = 2 * part - overlap;
  const std::string dir =
      std::filesystem::temp_directory_path() / ("morlint-join-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string a = dir + "/a.mpg", b = dir + "/b.mpg";
  const std::string joined = dir + "/joined.mpg", catted = dir + "/cat.mpg";
  {
    TStreamWriter writer(part, total - part, a, b);
    writer.Write(total);
  }
  ::sync();  // no write-back of the parts while the rounds run

  TCountingHost host;
  TSession session;
  auto started = std::chrono::steady_clock::now();
  AddSourceFile(session, a, host);
  AddSourceFile(session, b, host);
  const double survey = Seconds(started);
  if (!CheckSources(session.Sources)) {
    std::fprintf(stderr, "the two parts form no chain\n");
    return 1;
  }
  session.TargetFile = joined;

  const std::string catCommand = "cat '" + a + "' '" + b + "' > '" + catted + "'";
  double bestJoin = 1e9, bestCat = 1e9;
  std::uint64_t joinedSize = 0;
  // Alternating rounds; each output is removed at once, so its unwritten pages
  // never slow the next round down.
  for (int round = 0; round < 5; ++round) {
    started = std::chrono::steady_clock::now();
    if (RunJoin(session, host) != TJoinOutcome::Completed) {
      std::fprintf(stderr, "join failed\n");
      return 1;
    }
    bestJoin = std::min(bestJoin, Seconds(started));
    joinedSize = FileSizeBytes(joined);
    std::filesystem::remove(joined);

    started = std::chrono::steady_clock::now();
    if (std::system(catCommand.c_str()) != 0) return 1;
    bestCat = std::min(bestCat, Seconds(started));
    std::filesystem::remove(catted);
  }

  std::printf("parts: 2 x %llu MiB, overlap %llu MiB; joined %llu bytes\n",
              static_cast<unsigned long long>(partMiB),
              static_cast<unsigned long long>(overlap >> 20),
              static_cast<unsigned long long>(joinedSize));
  std::printf("survey of both parts: %.3f s (not in the ratio)\n", survey);
  std::printf("join (search + copy): best %.3f s\n", bestJoin);
  std::printf("cat a b > c:          best %.3f s\n", bestCat);
  std::printf("ratio join / cat: %.2f (target <= 1.30)\n", bestJoin / bestCat);
  std::filesystem::remove_all(dir);
  return 0;
}
