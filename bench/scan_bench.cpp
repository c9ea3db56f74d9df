// The bytes that the survey and the seam proof read beyond the minimum on
// real DVD-rate and HD-rate streams cut into two overlapping parts: counts,
// the same on every machine. (The search's speed is measured in whole
// processes by bench/search_bench.sh; this bench once timed it in-process,
// best of a few runs, on files it had just written, which read slower than
// the same bytes read back later, so its plain read was too slow a yardstick.)
//
//   scan_bench [folder=/tmp]

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "bench/RateReads.h"
#include "support/RateStreams.h"

using namespace morlint;

namespace {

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
  const std::string folder = argc > 1 ? argv[1] : "/tmp";
  std::printf(
      "bytes read beyond the minimum (survey: beyond the first pass and the 400,000-byte tail\n"
      "window; proof: the join's bytes less those of the search and the copy alone; compared*2:\n"
      "from the log line \"Überlappung geprüft\", both files)\n");
  try {
    PrintRateReads("DVD-rate", DvdStream(), DvdStreamSeconds, DvdCutFractions, folder);
    PrintRateReads("HD-rate", HdStream(), HdStreamSeconds, HdCutFractions, folder);
  } catch (const std::exception& error) {
    std::printf("rate streams skipped: %s\n", error.what());
  }
  return 0;
}
