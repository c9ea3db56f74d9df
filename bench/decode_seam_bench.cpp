// What a decode across one seam costs: a DVD-rate program stream and H.264
// transport streams at 720p and 1080p, each cut in its middle and decoded
// across the exact rejoin. Printed per seam: pictures and audio frames
// decoded, CPU time, bytes read and the share of one `cat` of a file of the
// given size (page-cached, measured in the same run); and the peak memory.
//
//   decode_seam_bench [MB for the cat]   (default 1000)

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/decode/DecodeAcross.h"
#include "support/MediaMaker.h"

using namespace morlint;

namespace {

double CpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

double Seconds(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct TRecipe {
  std::string Name;
  std::vector<std::string> Args;
};

std::vector<std::string> Noisy(const std::string& size, std::vector<std::string> args) {
  std::vector<std::string> all = {
      "-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=25,noise=alls=20:allf=t",
      "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000",
      "-t", "20"};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

// Seconds for `cat` of a file of `megabytes` into a pipe, its pages cached.
double CatSeconds(const std::string& stream, std::uint64_t megabytes) {
  const std::string big =
      (std::filesystem::temp_directory_path() / "decode-seam-bench-cat").string();
  {
    std::ifstream in(stream, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    std::ofstream out(big, std::ios::binary);
    for (std::uint64_t written = 0; written < megabytes << 20; written += bytes.size())
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const std::string command = "cat '" + big + "' | cat > /dev/null";
  double best = 1e9;
  for (int run = 0; run < 2; ++run) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "cat failed\n");
    best = std::min(best, Seconds(start));
  }
  std::filesystem::remove(big);
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000;
  const std::vector<TRecipe> recipes = {
      {"bench-decode-dvd", Noisy("720x576", {"-target", "pal-dvd"})},
      {"bench-decode-h264-720p",
       Noisy("1280x720", {"-c:v", "libx264", "-preset", "veryfast", "-g", "50", "-b:v", "8M",
                          "-c:a", "ac3", "-f", "mpegts"})},
      {"bench-decode-h264-1080p",
       Noisy("1920x1080", {"-c:v", "libx264", "-preset", "veryfast", "-g", "50", "-b:v", "12M",
                           "-c:a", "ac3", "-f", "mpegts"})},
  };
  std::vector<std::string> paths;
  for (const TRecipe& recipe : recipes)
    paths.push_back(MakeStreamWithFfmpeg(recipe.Name, recipe.Args));
  struct TSeamCost {
    TSeamDecode Decode;
    double Cpu, Wall;
  };
  std::vector<TSeamCost> costs;
  for (std::size_t i = 0; i < recipes.size(); ++i) {
    TReadFile earlier(paths[i]), later(paths[i]);
    const std::uint64_t cut = earlier.Size() / 2 / 188 / 2048 * 188 * 2048;
    const double cpu = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const TSeamDecode decode = DecodeAcross(earlier, cut, later, cut);
    costs.push_back({decode, CpuSeconds() - cpu, Seconds(start)});
  }
  // The decodes' peak, before the cat's file is made.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double cat = CatSeconds(paths.front(), megabytes);
  std::printf("cat of %llu MB: %.3f s\n", static_cast<unsigned long long>(megabytes), cat);
  for (std::size_t i = 0; i < recipes.size(); ++i) {
    const TSeamDecode& decode = costs[i].Decode;
    const double used = costs[i].Cpu, wall = costs[i].Wall;
    std::uint64_t audio = 0;
    for (const std::uint64_t frames : decode.AudioFrames()) audio += frames;
    std::printf(
        "%-24s verdict %d: %llu pictures, %llu audio frames, CPU %.3f s (wall %.3f s), "
        "%.2f MB read, %.3f x cat\n",
        recipes[i].Name.c_str(), static_cast<int>(decode.Verdict),
        static_cast<unsigned long long>(decode.Pictures()), static_cast<unsigned long long>(audio),
        used, wall, decode.BytesRead / 1e6, used / cat);
  }
  std::printf("peak memory of the decodes: %.1f MB\n", usage.ru_maxrss / 1024.0);
}
