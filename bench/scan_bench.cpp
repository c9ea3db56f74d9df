// Scanner throughput on a large generated program stream, side by side with a
// plain read and a memchr pass over the same file from the page cache; then
// the bytes that the survey and the seam proof read beyond the minimum on
// real DVD-rate and HD-rate streams cut into two overlapping parts.
//
//   scan_bench [megabytes=400] [folder=/tmp]
//
// Prints the best of a few runs of each, taken in turns, and the ratios to the
// plain read.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "bench/RateReads.h"
#include "core/host/Host.h"
#include "core/scan/GopScanner.h"
#include "core/text/TimecodeText.h"
#include "support/CountingHost.h"
#include "support/ProgramStream.h"
#include "support/RateStreams.h"
#include "support/TimecodeText.h"

using namespace morlint;

namespace {

// The best time of each run, over rounds in which every run takes its turn,
// so that a noisy spell on a shared machine does not fall on one run alone.
std::vector<double> BestSeconds(const std::vector<std::function<void()>>& runs, int rounds) {
  std::vector<double> best(runs.size(), 1e30);
  for (int round = 0; round < rounds; ++round)
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const auto start = std::chrono::steady_clock::now();
      runs[i]();
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      best[i] = std::min(best[i], took.count());
    }
  return best;
}

std::uint64_t ReadPass(const std::string& path, bool withMemchr) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  std::vector<std::uint8_t> buffer(std::size_t{1} << 20);
  std::uint64_t hits = 0;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got <= 0) break;
    const std::uint8_t* p = buffer.data();
    const std::uint8_t* end = p + got;
    if (!withMemchr) {
      hits += p[0];
      continue;
    }
    while (const void* hit = std::memchr(p, 0x01, static_cast<std::size_t>(end - p))) {
      ++hits;
      p = static_cast<const std::uint8_t*>(hit) + 1;
    }
  }
  ::close(fd);
  return hits;
}

// One line per cut: what the survey of each part and the seam proof read
// beyond what they must.
void PrintRateReads(const char* name, const std::string& stream, double seconds,
                    const std::vector<double>& fractions, const std::string& folder) {
  const std::vector<TCutReads> cuts = MeasureCuts(stream, seconds, fractions, folder);
  std::printf("%s stream %s, cut into [0, cut + 3 s) and [cut, end):\n", name, stream.c_str());
  std::printf("  %9s %9s %9s %9s | %12s %12s | %11s %11s %9s\n", "cut", "part A", "part B",
              "A tail gap", "survey A +", "survey B +", "proof read", "compared*2", "seam");
  for (const TCutReads& cut : cuts)
    std::printf(
        "  %9llu %9llu %9llu %9llu | %12llu %12llu | %11lld %11llu %9s\n",
        static_cast<unsigned long long>(cut.Cut), static_cast<unsigned long long>(cut.SizeA),
        static_cast<unsigned long long>(cut.SizeB), static_cast<unsigned long long>(cut.TailGapA),
        static_cast<unsigned long long>(cut.SurveyExtraA),
        static_cast<unsigned long long>(cut.SurveyExtraB), static_cast<long long>(cut.ProofExtra()),
        static_cast<unsigned long long>(cut.Compared * 2), cut.Completed ? "proven" : "NOT PROVEN");
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 400;
  const std::string folder = argc > 2 ? argv[2] : "/tmp";
  const std::uint64_t size = megabytes * 1'000'000 / 2048 * 2048;
  const std::string path = folder + "/morlint-scan-bench-" + std::to_string(::getpid()) + ".mpg";
  const std::string latePath =
      folder + "/morlint-scan-bench-late-" + std::to_string(::getpid()) + ".mpg";
  std::printf("generating %llu bytes twice...\n", static_cast<unsigned long long>(size));
  // An SVCD-like stream: a GOP header every 15 pictures or so.
  TProgramStreamOptions options{.Size = size, .PackSize = 2048, .GopSpacing = 172000};
  const std::string lastTimecode = WriteProgramStream(options, path).LastTimecode;
  options.GopsOnlyInLast = 2'000'000;
  WriteProgramStream(options, latePath);

  std::uint64_t sink = 0;
  ReadPass(path, false);  // into the page cache
  ReadPass(latePath, false);
  TCountingHost host;
  TSourceEntry entry;
  TSourceEntry lateEntry;
  std::uint64_t found = 0;
  TCountingHost findHost;
  TCountingHost missHost;
  const std::vector<double> best =
      BestSeconds({
                      [&] { sink += ReadPass(path, false); },
                      [&] { sink += ReadPass(path, true); },
                      [&] { entry = SurveySource(path, host); },
                      [&] { lateEntry = SurveySource(latePath, host); },
                      [&] {
                        findHost = TCountingHost();
                        found = FindTimecode(path, lastTimecode, findHost);
                      },
                      [&] { FindTimecode(path, "Kein", missHost); },
                  },
                  7);
  const double plain = best[0], memchrPass = best[1], survey = best[2], lateSurvey = best[3],
               find = best[4], miss = best[5];

  const double mb = static_cast<double>(size) / 1e6;
  std::printf("stream: %.0f MB, %lld GOP headers met by the search, seam at %llu\n", mb,
              findHost.Lines - 1, static_cast<unsigned long long>(found));
  std::printf("survey: first %s at %llu, last %s at %llu\n", FirstTimecodeText(entry).c_str(),
              static_cast<unsigned long long>(entry.FirstPos), LastTimecodeText(entry).c_str(),
              static_cast<unsigned long long>(entry.LastPos));
  std::printf("late survey: first %s at %llu\n", FirstTimecodeText(lateEntry).c_str(),
              static_cast<unsigned long long>(lateEntry.FirstPos));
  std::printf("%-46s %8.1f MB/s\n", "plain read (1 MiB buffer)", mb / plain);
  std::printf("%-46s %8.1f MB/s  ratio %.2f\n", "memchr pass", mb / memchrPass, plain / memchrPass);
  std::printf("%-46s %8.1f MB/s  ratio %.2f\n", "FindTimecode, seam near the end", mb / find,
              plain / find);
  std::printf("%-46s %8.1f MB/s  ratio %.2f\n", "FindTimecode, no match (whole file)", mb / miss,
              plain / miss);
  std::printf("%-46s %8.1f MB/s  ratio %.2f\n", "survey, first GOP near the end", mb / lateSurvey,
              plain / lateSurvey);
  std::printf("%-46s %8.3f ms (reads the start and the last 400 KB)\n", "survey, ordinary stream",
              survey * 1e3);
  std::printf("target FindTimecode/plain read >= 0.80: %s\n",
              plain / find >= 0.8 ? "met" : "MISSED");
  if (found == 0 || FirstTimecodeText(lateEntry).empty() || FirstTimecodeText(lateEntry) == "Kein")
    std::printf("warning: the seam or the late first GOP was not found\n");
  if (!std::getenv("MORLINT_BENCH_KEEP")) std::remove(path.c_str());
  std::remove(latePath.c_str());

  // Byte counts, not times: the same on every machine.
  std::printf(
      "\nbytes read beyond the minimum (survey: beyond the first pass and the 400,000-byte tail\n"
      "window; proof: the join's bytes less those of the search and the copy alone; compared*2:\n"
      "from the log line \"Überlappung geprüft\", both files)\n");
  try {
    PrintRateReads("DVD-rate", DvdStream(), DvdStreamSeconds, DvdCutFractions, folder);
    PrintRateReads("HD-rate", HdStream(), HdStreamSeconds, HdCutFractions, folder);
  } catch (const std::exception& error) {
    std::printf("rate streams skipped: %s\n", error.what());
  }
  return sink == 42 ? 1 : 0;
}
