// Scanner throughput on a large generated program stream, side by side with a
// plain read and a memchr pass over the same file from the page cache.
//
//   scan_bench [megabytes=400] [folder=/tmp]
//
// Prints the best of a few runs of each and the ratios to the plain read.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/GopScanner.h"
#include "core/Host.h"
#include "core/TimecodeText.h"
#include "support/CountingHost.h"

using namespace morlint;

namespace {

class TRandom {
 public:
  std::uint64_t Next() {
    State ^= State << 13;
    State ^= State >> 7;
    State ^= State << 17;
    return State;
  }

 private:
  std::uint64_t State = 0x9E3779B97F4A7C15ull;
};

// Writes an SVCD-like program stream: 2048-byte packs (pack header, PES header,
// video payload) carrying pictures of about 11.5 KB, each with a picture start
// code and 36 slices, a sequence and GOP header every 15 pictures. The payload
// is random but holds no accidental 00 00 01. With `gopsOnlyNearEnd` the GOP
// headers are left out except in the last 2 MB.
std::string MakeStream(const std::string& path, std::uint64_t size, bool gopsOnlyNearEnd,
                       std::string* lastTimecode) {
  TRandom random;
  std::vector<std::uint8_t> video;  // elementary stream bytes waiting for packs
  std::size_t videoAt = 0;
  int picture = 0;
  auto startCode = [&video](std::uint8_t value) {
    video.insert(video.end(), {0x00, 0x00, 0x01, value});
  };
  auto payload = [&video, &random](std::size_t count) {
    const std::size_t from = video.size();
    video.resize(from + count);
    for (std::size_t i = from; i < video.size(); i += 8) {
      const std::uint64_t r = random.Next();
      std::memcpy(video.data() + i, &r, std::min<std::size_t>(8, video.size() - i));
    }
    for (std::size_t i = std::max<std::size_t>(from, 2); i < video.size(); ++i)
      if (video[i] == 1 && video[i - 1] == 0 && video[i - 2] == 0) video[i] = 2;
  };
  std::uint64_t written = 0;
  auto nextPicture = [&]() {
    if (picture % 15 == 0) {
      startCode(0xB3);
      payload(8);
      const bool gop = !gopsOnlyNearEnd || written + 2'000'000 > size;
      if (gop) {
        const int frames = picture;
        const int h = frames / (25 * 3600) % 24, m = frames / (25 * 60) % 60, s = frames / 25 % 60,
                  p = frames % 25;
        const std::uint32_t v = std::uint32_t(h) << 26 | std::uint32_t(m) << 20 | 1u << 19 |
                                std::uint32_t(s) << 13 | std::uint32_t(p) << 7 | 1u << 6;
        startCode(0xB8);
        video.insert(video.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16),
                                   std::uint8_t(v >> 8), std::uint8_t(v)});
        *lastTimecode = FormatTimecode(h, m, s, p);
      }
    }
    startCode(0x00);
    payload(4);
    for (int slice = 1; slice <= 36; ++slice) {
      startCode(static_cast<std::uint8_t>(slice));
      payload(300 + random.Next() % 40);
    }
    ++picture;
  };

  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::vector<std::uint8_t> pack(2048);
  while (written < size) {
    // pack header (14 bytes) and video PES header with a time stamp (14 bytes)
    static const std::uint8_t head[] = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01,
                                        0x01, 0x89, 0xC3, 0xF8, 0x00, 0x00, 0x01, 0xE0, 0x07, 0xEC,
                                        0x81, 0x80, 0x05, 0x21, 0x00, 0x01, 0x00, 0x01};
    std::memcpy(pack.data(), head, sizeof head);
    std::size_t at = sizeof head;
    while (at < pack.size()) {
      if (videoAt == video.size()) {
        video.clear();
        videoAt = 0;
        nextPicture();
      }
      const std::size_t n = std::min(pack.size() - at, video.size() - videoAt);
      std::memcpy(pack.data() + at, video.data() + videoAt, n);
      at += n;
      videoAt += n;
    }
    std::fwrite(pack.data(), 1, pack.size(), out);
    written += pack.size();
  }
  std::fclose(out);
  return path;
}

double Seconds(const std::function<void()>& run, int repeats) {
  double best = 1e30;
  for (int i = 0; i < repeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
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

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 400;
  const std::string folder = argc > 2 ? argv[2] : "/tmp";
  const std::uint64_t size = megabytes * 1'000'000 / 2048 * 2048;
  const std::string path = folder + "/morlint-scan-bench-" + std::to_string(::getpid()) + ".mpg";
  const std::string latePath =
      folder + "/morlint-scan-bench-late-" + std::to_string(::getpid()) + ".mpg";
  std::string lastTimecode, lateTimecode;
  std::printf("generating %llu bytes twice...\n", static_cast<unsigned long long>(size));
  MakeStream(path, size, false, &lastTimecode);
  MakeStream(latePath, size, true, &lateTimecode);

  const int repeats = 5;
  std::uint64_t sink = 0;
  ReadPass(path, false);  // into the page cache
  ReadPass(latePath, false);
  const double plain = Seconds([&] { sink += ReadPass(path, false); }, repeats);
  const double memchrPass = Seconds([&] { sink += ReadPass(path, true); }, repeats);

  TCountingHost host;
  TSourceEntry entry;
  const double survey = Seconds([&] { entry = SurveySource(path, host); }, repeats);
  TSourceEntry lateEntry;
  const double lateSurvey = Seconds([&] { lateEntry = SurveySource(latePath, host); }, repeats);
  std::uint64_t found = 0;
  TCountingHost findHost;
  const double find = Seconds(
      [&] {
        findHost = TCountingHost();
        found = FindTimecode(path, lastTimecode, findHost);
      },
      repeats);

  TCountingHost missHost;
  const double miss = Seconds([&] { FindTimecode(path, "Kein", missHost); }, repeats);

  const double mb = static_cast<double>(size) / 1e6;
  std::printf(
      "stream: %.0f MB, %lld start codes met by the search, %lld GOP headers, seam at %llu\n", mb,
      findHost.EventPasses - 1, findHost.Lines - 1, static_cast<unsigned long long>(found));
  std::printf("survey: first %s at %llu, last %s at %llu\n", entry.FirstTimecode.c_str(),
              static_cast<unsigned long long>(entry.FirstPos), entry.LastTimecode.c_str(),
              static_cast<unsigned long long>(entry.LastPos));
  std::printf("late survey: first %s at %llu\n", lateEntry.FirstTimecode.c_str(),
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
  std::printf("target FindTimecode/plain read >= 0.50: %s\n",
              plain / find >= 0.5 ? "met" : "MISSED");
  if (found == 0 || lateEntry.FirstTimecode.empty() || lateEntry.FirstTimecode == "Kein")
    std::printf("warning: the seam or the late first GOP was not found\n");
  if (!std::getenv("MORLINT_BENCH_KEEP")) std::remove(path.c_str());
  std::remove(latePath.c_str());
  return sink == 42 ? 1 : 0;
}
