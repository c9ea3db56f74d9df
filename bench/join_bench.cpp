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
#include <string>
#include <vector>

#include "core/commands/Commands.h"
#include "core/commands/RunJoin.h"
#include "core/io/FileSize.h"
#include "core/model/Sources.h"
#include "support/CountingHost.h"
#include "support/ProgramStream.h"

using namespace morlint;

namespace {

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
  // Packs of 2324 bytes and a GOP header with a fresh time code about every 150 KB.
  WriteOverlappingParts({.Size = total, .PackSize = 2324, .GopSpacing = 150000}, a, part, b,
                        total - part);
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
