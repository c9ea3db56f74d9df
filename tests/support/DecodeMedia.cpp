#include "support/DecodeMedia.h"

#include "support/MediaMaker.h"

namespace morlint {

namespace {

std::vector<std::string> WithInputs(const std::string& size, std::vector<std::string> args) {
  std::vector<std::string> all = {
      "-f",       "lavfi",    "-i", "testsrc=size=" + size + ":rate=25:duration=6",
      "-f",       "lavfi",    "-i", "sine=frequency=440:sample_rate=48000:duration=6",
      "-flags:a", "+bitexact"};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

}  // namespace

const std::vector<TDecodeMedia>& DecodeMediaTable() {
  static const std::vector<TDecodeMedia> media = {
      {"decode-ps-mp2",
       WithInputs("352x288", {"-c:v", "mpeg2video", "-b:v", "2M", "-c:a", "mp2", "-f", "vob"}),
       2048, "mpeg2video", "mp2"},
      {"decode-ps-mpeg1",
       WithInputs("352x288", {"-c:v", "mpeg1video", "-b:v", "1M", "-c:a", "mp2", "-f", "mpeg"}),
       2048, "mpeg1video", "mp2"},
      {"decode-ps-ac3",
       WithInputs("352x288", {"-c:v", "mpeg2video", "-b:v", "2M", "-c:a", "ac3", "-f", "vob"}),
       2048, "mpeg2video", "ac3"},
      {"decode-dvd", WithInputs("720x576", {"-target", "pal-dvd"}), 2048, "mpeg2video", "ac3"},
      {"decode-dvd-lpcm", WithInputs("720x576", {"-target", "pal-dvd", "-c:a", "pcm_dvd"}), 2048,
       "mpeg2video", ""},
      {"decode-ts-h264-aac",
       WithInputs("640x360", {"-c:v", "libx264", "-preset", "veryfast", "-g", "25", "-b:v", "1M",
                              "-c:a", "aac", "-f", "mpegts"}),
       188, "h264", ""},
      {"decode-ts-mpeg2",
       WithInputs("352x288", {"-c:v", "mpeg2video", "-b:v", "2M", "-c:a", "mp2", "-f", "mpegts"}),
       188, "mpeg2video", "mp2"},
      // The 33-bit clock wraps three seconds in.
      {"decode-ts-wrap",
       WithInputs("352x288", {"-c:v", "mpeg2video", "-b:v", "2M", "-c:a", "mp2",
                              "-output_ts_offset", "95440.7", "-f", "mpegts"}),
       188, "mpeg2video", "mp2"},
      {"decode-ts-hevc",
       WithInputs("352x288",
                  {"-c:v", "libx265", "-x265-params", "pools=1:frame-threads=1:log-level=error",
                   "-g", "25", "-b:v", "1M", "-c:a", "mp2", "-f", "mpegts"}),
       188, "hevc", "mp2", 0x100, false},
      {"decode-m2ts-h264-ac3",
       WithInputs("640x360", {"-c:v", "libx264", "-preset", "veryfast", "-g", "25", "-b:v", "1M",
                              "-c:a", "ac3", "-f", "mpegts", "-mpegts_m2ts_mode", "1"}),
       192, "h264", "ac3", 0x1011},
  };
  return media;
}

std::string MakeDecodeMedia(const TDecodeMedia& media) {
  return MakeStreamWithFfmpeg(media.Name, media.Args);
}

}  // namespace morlint
