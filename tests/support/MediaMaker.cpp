#include "support/MediaMaker.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/TempDir.h"

namespace morlint {

namespace {

// Runs a program found on PATH with its output in `outPath` (or discarded) and
// returns its exit code; 127 when it could not be started.
int RunProgram(const std::vector<std::string>& args, const std::string& outPath = "/dev/null") {
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out >= 0) ::dup2(out, STDOUT_FILENO);
    if (in >= 0) ::dup2(in, STDIN_FILENO);
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

std::string OutputOf(const std::vector<std::string>& args) {
  TTempDir dir;
  const std::string out = dir.File("out");
  const int code = RunProgram(args, out);
  if (code != 0)
    throw std::runtime_error(args[0] + " failed with exit code " + std::to_string(code) +
                             (code == 127 ? " (not installed? run scripts/install-deps.sh)" : ""));
  const auto bytes = ReadAll(out);
  std::string text(bytes.begin(), bytes.end());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return text;
}

std::atomic<int> TempCounter{0};

}  // namespace

std::string MakeStreamWithFfmpeg(const std::string& name, const std::vector<std::string>& args) {
  namespace fs = std::filesystem;
  const fs::path dir = MORLINT_TEST_MEDIA_DIR;
  const fs::path target = dir / (name + ".mpg");
  if (fs::exists(target)) return target.string();
  fs::create_directories(dir);

  const fs::path temp = dir / (name + ".tmp." + std::to_string(::getpid()) + "." +
                               std::to_string(TempCounter++) + ".mpg");
  std::vector<std::string> command = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel",
                                      "error",  "-y",       "-threads",     "1"};
  command.insert(command.end(), args.begin(), args.end());
  for (const char* flag : {"-threads", "1", "-fflags", "+bitexact", "-flags:v", "+bitexact"})
    command.push_back(flag);
  command.push_back(temp.string());

  const int code = RunProgram(command);
  if (code != 0) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw std::runtime_error(
        code == 127
            ? "ffmpeg is needed to make the test streams; run scripts/install-deps.sh"
            : "ffmpeg failed (exit code " + std::to_string(code) + ") making " + target.string());
  }
  fs::rename(temp, target);
  return target.string();
}

std::string MakeRealStream(const TStreamRecipe& recipe) {
  const bool ntsc = recipe.Target.rfind("ntsc", 0) == 0;
  const std::string rate = ntsc ? "30000/1001" : "25";
  const std::string size = ntsc ? "480x480" : "480x576";
  const std::string seconds = std::to_string(recipe.Seconds);
  std::vector<std::string> args = {
      "-f",       "lavfi",
      "-i",       "testsrc=size=" + size + ":rate=" + rate + ":duration=" + seconds,
      "-f",       "lavfi",
      "-i",       "sine=frequency=440:sample_rate=44100:duration=" + seconds,
      "-target",  recipe.Target,
      "-flags:a", "+bitexact"};
  if (!recipe.Timecode.empty()) {
    args.push_back("-timecode");
    args.push_back(recipe.Timecode);
  }
  args.push_back("-t");
  args.push_back(seconds);
  return MakeStreamWithFfmpeg(recipe.Name, args);
}

std::vector<TGopHeader> ReadGopHeadersIndependently(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadAll(path);
  std::vector<TGopHeader> headers;
  for (std::size_t i = 0; i + 8 <= bytes.size(); ++i) {
    if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1 || bytes[i + 3] != 0xB8) continue;
    const std::uint32_t v = std::uint32_t{bytes[i + 4]} << 24 | std::uint32_t{bytes[i + 5]} << 16 |
                            std::uint32_t{bytes[i + 6]} << 8 | bytes[i + 7];
    // drop_frame(1) hours(5) minutes(6) marker(1) seconds(6) pictures(6) closed(1) broken(1)
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%02u", v >> 26 & 31, v >> 20 & 63,
                  v >> 13 & 63, v >> 7 & 63);
    headers.push_back({i, text});
  }
  return headers;
}

std::string Sha256Of(const std::string& path) {
  const std::string line = OutputOf({"sha256sum", "--", path});
  return line.substr(0, line.find(' '));
}

std::string FfprobeDuration(const std::string& path) {
  return OutputOf({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                   "default=noprint_wrappers=1:nokey=1", path});
}

int FfprobeVideoPictures(const std::string& path) {
  // Lines "streams.stream.N.nb_read_frames="75""; those of "programs." repeat them.
  const std::string counts =
      OutputOf({"ffprobe", "-v", "error", "-select_streams", "v", "-count_frames", "-show_entries",
                "stream=nb_read_frames", "-of", "flat", path});
  int pictures = 0;
  std::istringstream lines(counts);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("streams.", 0) == 0) pictures += std::stoi(line.substr(line.find('"') + 1));
  return pictures;
}

void CopyRange(const std::string& from, std::uint64_t begin, std::uint64_t end,
               const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!in || !out) throw std::runtime_error("CopyRange cannot open " + from + " or " + to);
  in.seekg(static_cast<std::streamoff>(begin));
  std::vector<char> block(1 << 20);
  std::uint64_t left = end > begin ? end - begin : 0;
  while (left > 0) {
    const std::size_t want = left < block.size() ? static_cast<std::size_t>(left) : block.size();
    in.read(block.data(), static_cast<std::streamsize>(want));
    if (in.gcount() != static_cast<std::streamsize>(want))
      throw std::runtime_error("CopyRange: " + from + " ends before " + std::to_string(end));
    out.write(block.data(), static_cast<std::streamsize>(want));
    left -= want;
  }
  if (!out.flush()) throw std::runtime_error("CopyRange cannot write " + to);
}

}  // namespace morlint
