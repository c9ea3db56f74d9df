#include "support/SeamProducers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "support/TempDir.h"

namespace morlint {

namespace {

// Ten seconds of moving pictures with a counter and a tone; reproducible bytes.
const char* const Preamble =
    "set -e\n"
    "FF='ffmpeg -nostdin -hide_banner -loglevel error -y -threads 1'\n"
    "BX='-threads 1 -fflags +bitexact -flags:v +bitexact -flags:a +bitexact'\n"
    "PAL='-f lavfi -i testsrc=size=720x576:rate=25:duration=10'\n"
    "TONE='-f lavfi -i sine=frequency=440:sample_rate=48000:duration=10'\n"
    "SIF='-f lavfi -i testsrc=size=352x288:rate=25:duration=10'\n"
    "TONE44='-f lavfi -i sine=frequency=440:sample_rate=44100:duration=10'\n"
    // VLC refuses to run as root; the nobody user makes the file then.
    "AS_USER=''\n"
    "[ \"$(id -u)\" -ne 0 ] || AS_USER='setpriv --reuid=65534 --regid=65534 --clear-groups "
    "env HOME='\"$PWD\"\n";

const char* const HasGst =
    "command -v gst-launch-1.0 && gst-inspect-1.0 mpegvideoparse && gst-inspect-1.0 "
    "mpegaudioparse";
const char* const HasVlc =
    "command -v ffmpeg && command -v cvlc && { [ \"$(id -u)\" -ne 0 ] || command -v setpriv; }";

// Video at a broadcast rate: these muxers write a pack header only every half
// second or so, several hundred KB apart.
const char* const BroadcastRate = "-b:v 8M -minrate 8M -maxrate 8M -bufsize 1835k -t 6";

// The elementary streams GStreamer multiplexes.
const std::string MakeElementary = std::string("$FF $PAL -c:v mpeg2video -g 12 ") + BroadcastRate +
                                   " $BX -f mpeg2video v.m2v\n"
                                   "$FF $TONE -ac 2 -c:a mp2 -b:a 224k -t 6 $BX -f mp2 a.mp2\n";

// A program stream that VLC multiplexes again, read and written by nobody.
std::string VlcRemux(const std::string& mux) {
  return std::string("$FF $PAL $TONE -c:v mpeg2video -g 12 ") + BroadcastRate +
         " -c:a mp2 -b:a 224k $BX -f vob in.mpg\n"
         "chmod 0777 . && chmod 0644 in.mpg\n"
         "$AS_USER cvlc -q --no-interact in.mpg --sout '#std{access=file,mux=" +
         mux + ",dst='\"$PWD\"'/out}' vlc://quit\n";
}

std::vector<TProducer> MakeProducers() {
  using C = TContainer;
  return {
      {"ffmpeg-vob", C::Program, "command -v ffmpeg",
       "$FF $PAL $TONE -c:v mpeg2video -b:v 4M -g 12 -c:a mp2 -b:a 192k $BX -t 10 -f vob out\n"},
      {"ffmpeg-dvd", C::Program, "command -v ffmpeg",
       "$FF $PAL $TONE -target pal-dvd $BX -t 10 -f dvd out\n"},
      {"ffmpeg-mpeg", C::Program, "command -v ffmpeg",
       "$FF $PAL $TONE -b:v 3M -g 12 $BX -t 10 -f mpeg out\n"},
      {"ffmpeg-vcd", C::Program, "command -v ffmpeg",
       "$FF $SIF $TONE44 -target pal-vcd $BX -t 10 -f vcd out\n"},
      {"ffmpeg-midnight", C::Program, "command -v ffmpeg",
       "$FF $PAL $TONE -target pal-dvd -timecode 23:59:58:00 $BX -t 10 -f dvd out\n"},
      {"mplex-dvd", C::Program, "command -v ffmpeg && command -v mpeg2enc && command -v mplex",
       "$FF $PAL -pix_fmt yuv420p -f yuv4mpegpipe - | mpeg2enc -f 8 -v 0 -o v.m2v\n"
       "$FF $TONE -ac 2 -c:a mp2 -b:a 224k $BX -f mp2 a.mp2\n"
       "mplex -f 8 -v 0 -o out v.m2v a.mp2\n"},
      {"mplex-vcd", C::Program, "command -v ffmpeg && command -v mpeg2enc && command -v mplex",
       "$FF $SIF -pix_fmt yuv420p -f yuv4mpegpipe - | mpeg2enc -f 1 -v 0 -o v.m1v\n"
       "$FF $TONE44 -ac 2 -c:a mp2 -b:a 224k $BX -f mp2 a.mp2\n"
       "mplex -f 1 -v 0 -o out v.m1v a.mp2\n"},
      {"mencoder-dvd", C::Program, "command -v ffmpeg && command -v mencoder",
       "$FF $PAL $TONE -c:v mpeg4 -q:v 3 -ac 2 -c:a mp2 -b:a 224k $BX -t 10 in.avi\n"
       "mencoder -really-quiet in.avi -of mpeg -mpegopts format=dvd:tsaf -ovc lavc -oac copy "
       "-lavcopts vcodec=mpeg2video:vbitrate=5000:keyint=15:threads=1 -lavdopts threads=1 "
       "-vf harddup -ofps 25 -o out.mpg >/dev/null 2>&1\n"
       "mv out.mpg out\n"},
      {"dvdauthor-vts", C::Program, "command -v ffmpeg && command -v dvdauthor",
       "$FF $PAL $TONE -target pal-dvd $BX -t 10 in.mpg\n"
       "dvdauthor -o dvd -t in.mpg >/dev/null 2>&1\n"
       "VIDEO_FORMAT=PAL dvdauthor -o dvd -T >/dev/null 2>&1\n"
       "mv dvd/VIDEO_TS/VTS_01_1.VOB out\n"},
      {"gst-ps", C::Program, std::string(HasGst) + " && gst-inspect-1.0 mpegpsmux",
       MakeElementary +
           "gst-launch-1.0 -q filesrc location=v.m2v ! mpegvideoparse ! mpegpsmux name=m ! "
           "filesink location=out filesrc location=a.mp2 ! mpegaudioparse ! m.\n"},
      {"vlc-ps", C::Program, HasVlc, VlcRemux("ps")},
      {"ffmpeg-ts", C::Transport, "command -v ffmpeg",
       "$FF $PAL $TONE -c:v mpeg2video -b:v 4M -g 12 -c:a mp2 -b:a 192k $BX -t 10 -f mpegts out\n"},
      {"ffmpeg-ts-h264", C::Transport, "command -v ffmpeg",
       // libx264 where ffmpeg has it, else the encoder every ffmpeg has
       "V=mpeg4; ! ffmpeg -hide_banner -encoders 2>/dev/null | grep -q libx264 || "
       "V='libx264 -preset veryfast'\n"
       "$FF $PAL $TONE -pix_fmt yuv420p -c:v $V -b:v 3M -g 25 -c:a aac -b:a 128k $BX -t 10 -f "
       "mpegts "
       "out\n"},
      // A PCR only every second or so, about 260 KB apart in pictures full of
      // noise: no clock lies near most cuts.
      {"ffmpeg-ts-h264-sparse-pcr", C::Transport, "command -v ffmpeg",
       "V=mpeg4; ! ffmpeg -hide_banner -encoders 2>/dev/null | grep -q libx264 || "
       "V='libx264 -preset veryfast'\n"
       "$FF $PAL $TONE -vf noise=alls=12:allf=t -pix_fmt yuv420p -c:v $V -b:v 3M -g 25 -c:a aac "
       "-b:a 128k $BX -t 10 -pcr_period 1000 -f mpegts out\n"},
      {"ffmpeg-ts-cbr", C::Transport, "command -v ffmpeg",
       "$FF $PAL $TONE -c:v mpeg2video -b:v 2M -minrate 2M -maxrate 2M -bufsize 1835k -g 12 "
       "-c:a mp2 -b:a 192k -muxrate 5M $BX -t 10 -f mpegts out\n"},
      {"gst-ts", C::Transport, std::string(HasGst) + " && gst-inspect-1.0 mpegtsmux",
       MakeElementary +
           "gst-launch-1.0 -q filesrc location=v.m2v ! mpegvideoparse ! mpegtsmux name=m ! "
           "filesink location=out filesrc location=a.mp2 ! mpegaudioparse ! m.\n"},
      {"vlc-ts", C::Transport, HasVlc, VlcRemux("ts")},
      {"ffmpeg-es", C::Elementary, "command -v ffmpeg",
       "$FF $PAL -c:v mpeg2video -b:v 4M -g 12 $BX -t 10 -f mpeg2video out\n"},
  };
}

// Runs `script` with /bin/sh in `dir`, its output in `log`; the exit code.
int RunShell(const std::string& script, const std::string& dir, const std::string& log) {
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out >= 0) {
      ::dup2(out, STDOUT_FILENO);
      ::dup2(out, STDERR_FILENO);
    }
    if (in >= 0) ::dup2(in, STDIN_FILENO);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    const std::string text = std::string(Preamble) + script;
    ::execl("/bin/sh", "sh", "-c", text.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

std::string Tail(const std::string& path) {
  const auto bytes = ReadAll(path);
  std::string text(bytes.begin(), bytes.end());
  return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

std::atomic<int> Counter{0};

}  // namespace

const std::vector<TProducer>& SeamProducers() {
  static const std::vector<TProducer> producers = MakeProducers();
  return producers;
}

const TProducer& OtherFilmProducer() {
  static const TProducer other{"ffmpeg-dvd-other-film", TContainer::Program, "command -v ffmpeg",
                               "$FF $PAL,negate $TONE -target pal-dvd $BX -t 10 -f dvd out\n"};
  return other;
}

TProduced Produce(const TProducer& producer) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(MORLINT_TEST_MEDIA_DIR) / "seam-table";
  // The commands in the name: a changed recipe makes a new file.
  char recipe[20];
  std::snprintf(recipe, sizeof recipe, "%016zx", std::hash<std::string>{}(producer.Command));
  const fs::path target = dir / (producer.Name + "-" + recipe + ".media");
  if (fs::exists(target)) return {target.string(), ""};
  fs::create_directories(dir);

  TTempDir work;
  const std::string log = work.File("log");
  if (RunShell(producer.Tools, work.Path(), log) != 0)
    return {"", "not present here (" + producer.Tools + ")"};
  if (RunShell(producer.Command, work.Path(), log) != 0 || !fs::exists(work.File("out")) ||
      fs::file_size(work.File("out")) == 0)
    throw std::runtime_error(producer.Name + " failed to make its recording:\n" + Tail(log));
  // Renamed into place whole, so that parallel runs never see half a file.
  const fs::path temp = dir / (producer.Name + ".tmp." + std::to_string(::getpid()) + "." +
                               std::to_string(Counter++));
  fs::copy_file(work.File("out"), temp, fs::copy_options::overwrite_existing);
  fs::rename(temp, target);
  return {target.string(), ""};
}

}  // namespace morlint
