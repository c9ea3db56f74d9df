#pragma once
// Streams with picture and sound, made by ffmpeg in the test run, for the
// demultiplexer and the decode across a seam: MPEG-1 and -2 program streams,
// DVD title files, transport streams of 188 and 192 bytes with MPEG-2, H.264
// and HEVC, one whose clock wraps.

#include <cstddef>
#include <string>
#include <vector>

namespace morlint {

struct TDecodeMedia {
  std::string Name;
  std::vector<std::string> Args;  // ffmpeg's options, inputs included
  std::size_t Unit;               // its pack or packet size
  std::string VideoFormat;  // ffmpeg's format for its bare video ("mpeg2video", "h264", "hevc")
  std::string AudioFormat;  // and for its bare audio; empty when it has none such
  int VideoPid = 0x100;     // a transport stream's, as ffmpeg numbers it
  // Judged across cuts. Not yet HEVC: FFmpeg's decoder gives out only some of
  // x265's pictures in a window, and none of the cuts there is told apart.
  bool Cuts = true;
};

// Six seconds of a test picture at 25 a second and a tone at 48 kHz.
const std::vector<TDecodeMedia>& DecodeMediaTable();

// The path of the stream, made when it is not there yet.
std::string MakeDecodeMedia(const TDecodeMedia& media);

}  // namespace morlint
