// libFuzzer target: surveys and searches arbitrary bytes with the scanner and
// with the literal model of the scanning rules, and aborts when they differ;
// then runs the seam checks on the bytes cut into two parts, and the clock's
// survey and seam on two parts that overlap.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <new>
#include <string>

#include <fstream>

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

// One folder per fuzzing process, in memory when the machine has /dev/shm.
const std::string& WorkFolder() {
  static const std::string folder = [] {
    const std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "morlint-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    static const std::string removeAtExit = pattern;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(removeAtExit, ignored);
    });
    return pattern;
  }();
  return folder;
}

// Every scan opens its file with a 1 MiB read buffer. Under the sanitizer each
// such block is mapped afresh, and the page faults took most of the fuzzer's
// time; a few large blocks are therefore kept and handed out again. Their red
// zones stay, so reads past them are still caught.
struct TLargeBlock {
  void* Ptr = nullptr;
  std::size_t Size = 0;
  bool InUse = false;
};
constexpr std::size_t LargeBlockFrom = 256 * 1024;
std::mutex LargeBlockLock;
TLargeBlock LargeBlocks[8];

void* Allocate(std::size_t size) {
  if (size >= LargeBlockFrom) {
    std::lock_guard<std::mutex> guard(LargeBlockLock);
    for (TLargeBlock& block : LargeBlocks)
      if (block.Ptr && !block.InUse && block.Size == size) {
        block.InUse = true;
        return block.Ptr;
      }
    for (TLargeBlock& block : LargeBlocks)
      if (!block.Ptr) {
        block = {std::malloc(size), size, true};
        return block.Ptr;
      }
  }
  return std::malloc(size ? size : 1);
}

void Release(void* ptr) {
  if (!ptr) return;
  {
    std::lock_guard<std::mutex> guard(LargeBlockLock);
    for (TLargeBlock& block : LargeBlocks)
      if (block.Ptr == ptr) {
        block.InUse = false;
        return;
      }
  }
  std::free(ptr);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* ptr = Allocate(size)) return ptr;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* ptr) noexcept { Release(ptr); }
void operator delete(void* ptr, std::size_t) noexcept { Release(ptr); }
void operator delete(void* ptr, const std::nothrow_t&) noexcept { Release(ptr); }

namespace {

void Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The input cut in two, as two parts of a join: the seam checks that read the
// container layer at both ends (packets, clocks, time codes, shared bytes)
// must neither crash nor hang, whatever the bytes.
void CheckSeamOfTwoParts(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  const std::size_t cut = 1 + data[0] * (size - 1) / 256;
  const std::string a = WorkFolder() + "/a.mpg", b = WorkFolder() + "/b.mpg";
  Write(a, data, cut);
  Write(b, data + cut, size - cut);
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
  Write(a, data, cut);
  Write(b, data + cut - overlap, size - cut + overlap);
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
