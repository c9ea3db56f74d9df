// libFuzzer target: surveys and searches arbitrary bytes with the scanner and
// with the literal model of the scanning rules, and aborts when they differ;
// then runs the seam checks on the bytes cut into two parts, and the clock's
// survey and seam on two parts that overlap.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"

#include "core/host/QuietHost.h"
#include "core/io/Error.h"
#include "core/io/FileIO.h"
#include "core/model/Sources.h"
#include "core/scan/ClockSurvey.h"
#include "core/seams/AdjacentSeam.h"
#include "core/seams/ClockSeam.h"
#include "support/ScanOracle.h"

using namespace morlint;

namespace {

// The input cut in two, as two parts of a join: the seam checks that read the
// container layer at both ends (packets, clocks, time codes, shared bytes)
// must neither crash nor hang, whatever the bytes.
void CheckSeamOfTwoParts(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  const std::size_t cut = 1 + data[0] * (size - 1) / 256;
  const std::string a = WorkFolder() + "/a.mpg", b = WorkFolder() + "/b.mpg";
  WriteInput(a, data, cut);
  WriteInput(b, data + cut, size - cut);
  TSourceEntry earlier;
  earlier.LastPos = cut / 2;
  const TOpenFile first(a), second(b);
  TQuietHost host;
  try {
    FindAdjacentSeam(earlier, first, second, host);
  } catch (const TError&) {
    // A read failure is an outcome, not a fault of the checks.
  }
}

// The parts of a recording without GOP time codes, the later one beginning
// inside the earlier one, up to its start (the input's last byte says how
// far): surveyed by their clock and, where that orders them, joined by the
// clock's seam and shown by its preview, as the join and the window do.
void CheckClockSeamOfTwoParts(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  const std::size_t cut = 1 + data[0] * (size - 1) / 256;
  const std::size_t overlap = data[size - 1] * cut / 256;
  const std::string a = WorkFolder() + "/clock-a.ts", b = WorkFolder() + "/clock-b.ts";
  WriteInput(a, data, cut);
  WriteInput(b, data + cut - overlap, size - cut + overlap);
  TQuietHost host;
  try {
    TSourceList sources;
    for (const std::string& name : {a, b}) {
      sources.emplace_back();
      sources.back().FileName = name;
      SurveyClock(sources.back(), host);
      SortSources(sources);
    }
    if (!CheckSources(sources)) return;
    PreviewClockSeam(sources[0], sources[1]);
    const TOpenFile earlier(sources[0].FileName), later(sources[1].FileName);
    FindClockSeam(sources[0], earlier, sources[1], later, host);
  } catch (const TError&) {
    // As above.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string difference = CompareScansOfInput(data, size, WorkFolder());
  if (!difference.empty()) {
    std::fprintf(stderr, "The scanner and the literal model differ:\n%s", difference.c_str());
    std::abort();
  }
  CheckSeamOfTwoParts(data, size);
  CheckClockSeamOfTwoParts(data, size);
  return 0;
}
