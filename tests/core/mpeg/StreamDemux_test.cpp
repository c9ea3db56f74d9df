// The demultiplexer against ffmpeg's own: the video and audio it hands out of
// a whole stream are the bytes that ffmpeg copies out as bare streams.

#include "core/mpeg/StreamDemux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/DecodeMedia.h"
#include "support/MediaMaker.h"

namespace morlint {
namespace {

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> Joined(const TDemuxedStream& stream) {
  std::vector<std::uint8_t> bytes;
  for (const TDemuxedPacket& packet : stream.Packets)
    bytes.insert(bytes.end(), packet.Payload.begin(), packet.Payload.end());
  return bytes;
}

// What ffmpeg copies out of the stream as bare `format`.
std::vector<std::uint8_t> FfmpegCopy(const TDecodeMedia& media, const std::string& map,
                                     const std::string& format) {
  return ReadBytes(MakeStreamWithFfmpeg(
      media.Name + "-" + format,
      {"-i", MakeDecodeMedia(media), "-map", map, "-c", "copy", "-f", format}));
}

TContainer ContainerOf(const TDecodeMedia& media) {
  return media.Unit == 2048  ? TContainer::ProgramStream
         : media.Unit == 188 ? TContainer::TransportStream188
                             : TContainer::TransportStream192;
}

TEST(StreamDemux, HandsOutTheBytesFfmpegCopiesOut) {
  for (const TDecodeMedia& media : DecodeMediaTable()) {
    SCOPED_TRACE(media.Name);
    const std::vector<std::uint8_t> file = ReadBytes(MakeDecodeMedia(media));
    const std::vector<TDemuxedStream> streams =
        DemuxStreams(file.data(), file.size(), 0, ContainerOf(media));
    const auto video = std::find_if(streams.begin(), streams.end(),
                                    [](const TDemuxedStream& s) { return IsVideoCodec(s.Codec); });
    ASSERT_NE(video, streams.end());
    EXPECT_EQ(Joined(*video), FfmpegCopy(media, "0:v", media.VideoFormat));
    if (!media.AudioFormat.empty()) {
      const auto audio = std::find_if(streams.begin(), streams.end(), [](const TDemuxedStream& s) {
        return !IsVideoCodec(s.Codec);
      });
      ASSERT_NE(audio, streams.end());
      EXPECT_EQ(Joined(*audio), FfmpegCopy(media, "0:a", media.AudioFormat));
    }
    // Every packet's first payload byte lies where the file holds it.
    for (const TDemuxedStream& stream : streams)
      for (const TDemuxedPacket& packet : stream.Packets)
        if (!packet.Payload.empty()) {
          ASSERT_EQ(file[packet.OffsetOf(0)], packet.Payload[0]);
          ASSERT_EQ(file[packet.OffsetOf(packet.Payload.size() - 1)], packet.Payload.back());
        }
  }
}

}  // namespace
}  // namespace morlint
