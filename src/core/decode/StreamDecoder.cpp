#include "core/decode/StreamDecoder.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

#include "core/decode/BarePictureClock.h"
#include "core/decode/SeamWindow.h"
#include "core/mpeg/PesClock.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

namespace morlint {

namespace {

constexpr int LibavTimeBase = 90000;
// The decoder's log is kept up to this many lines a stream.
constexpr std::size_t KeptMessages = 32;

// libav's log goes to the decoding of this thread, never to the terminal.
struct TLogSink {
  std::vector<std::string>* Messages = nullptr;
  std::uint64_t ErrorLines = 0;
};
thread_local TLogSink* gSink = nullptr;

void CollectLog(void*, int level, const char* format, va_list args) {
  if (gSink == nullptr || level > AV_LOG_WARNING) return;
  if (level <= AV_LOG_ERROR) ++gSink->ErrorLines;
  if (gSink->Messages->size() >= KeptMessages) return;
  char line[512];
  std::vsnprintf(line, sizeof line, format, args);
  std::string text(line);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  gSink->Messages->push_back(std::move(text));
}

void SilenceLibav() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_callback(CollectLog); });
}

struct TSinkScope {
  explicit TSinkScope(TLogSink& sink) { gSink = &sink; }
  ~TSinkScope() { gSink = nullptr; }
};

struct TContextFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct TParserFree {
  void operator()(AVCodecParserContext* p) const { av_parser_close(p); }
};
struct TPacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct TFrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};

// MPEG audio's layer from its first frame header: layer I, II or III decoders.
AVCodecID MpegAudioCodec(const TDemuxedStream& stream) {
  for (const TDemuxedPacket& packet : stream.Packets) {
    const std::vector<std::uint8_t>& p = packet.Payload;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
      if (p[i] != 0xFF || (p[i + 1] & 0xE0) != 0xE0) continue;
      switch (p[i + 1] >> 1 & 3) {
        case 3:
          return AV_CODEC_ID_MP1;
        case 2:
          return AV_CODEC_ID_MP2;
        case 1:
          return AV_CODEC_ID_MP3;
        default:
          continue;
      }
    }
  }
  return AV_CODEC_ID_MP2;
}

AVCodecID CodecId(const TDemuxedStream& stream) {
  switch (stream.Codec) {
    case TStreamCodec::Mpeg2Video:
      return AV_CODEC_ID_MPEG2VIDEO;
    case TStreamCodec::H264:
      return AV_CODEC_ID_H264;
    case TStreamCodec::Hevc:
      return AV_CODEC_ID_HEVC;
    case TStreamCodec::MpegAudio:
      return MpegAudioCodec(stream);
    case TStreamCodec::Aac:
      return AV_CODEC_ID_AAC;
    case TStreamCodec::AacLatm:
      return AV_CODEC_ID_AAC_LATM;
    case TStreamCodec::Ac3:
      return AV_CODEC_ID_AC3;
    case TStreamCodec::EAc3:
      return AV_CODEC_ID_EAC3;
    case TStreamCodec::Dts:
      return AV_CODEC_ID_DTS;
    case TStreamCodec::DvdLpcm:
      return AV_CODEC_ID_PCM_DVD;
  }
  return AV_CODEC_ID_NONE;
}

std::int64_t LibavTime(const std::optional<std::uint64_t>& t) {
  return t ? static_cast<std::int64_t>(*t) : AV_NOPTS_VALUE;
}

// Judges what the decoder gives out. Video is judged from the first access
// unit that holds a random-access point on (a picture before it lacks its
// references), audio from its first clean frame (the window may begin inside
// one).
class TDecoderRun {
 public:
  TDecoderRun(AVCodecContext* context, const TDemuxedStream& stream, TStreamDecoding& out,
              TLogSink& sink)
      : mContext(context), mVideo(IsVideoCodec(stream.Codec)), mOut(out), mSink(sink) {}

  // One access unit; `origin` is the file offset its bytes began at.
  void Feed(AVPacket* packet, std::uint64_t origin, bool randomAccess) {
    const std::size_t index = mOrigins.size();
    mOrigins.push_back(origin);
    if (mVideo && randomAccess && !mJudgeFrom) mJudgeFrom = index;
    ++mOut.AccessUnits;
    mOut.AccessUnitOffsets.push_back(origin);
    packet->pos = static_cast<std::int64_t>(index);
    const std::uint64_t errorLines = mSink.ErrorLines;
    const int sent = avcodec_send_packet(mContext, packet);
    if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_EOF) Error(index);
    Receive();
    // The decoder said what went wrong only in its log.
    if (mSink.ErrorLines != errorLines) Error(index);
  }
  void Finish() {
    avcodec_send_packet(mContext, nullptr);
    Receive();
  }
  // A picture shown for more than its frame (repeat_first_field, pic_struct).
  bool Repeats() const { return mRepeats; }

 private:
  void Receive() {
    for (;;) {
      const int got = avcodec_receive_frame(mContext, mFrame.get());
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
      if (got < 0) {
        Error(mOrigins.size() - 1);
        return;
      }
      Take(*mFrame);
      av_frame_unref(mFrame.get());
    }
  }

  void Take(const AVFrame& frame) {
    const std::size_t index = frame.pkt_pos >= 0 && std::size_t(frame.pkt_pos) < mOrigins.size()
                                  ? std::size_t(frame.pkt_pos)
                                  : mOrigins.size() - 1;
    TDecodedFrame decoded;
    decoded.Damaged = frame.decode_error_flags != 0 || (frame.flags & AV_FRAME_FLAG_CORRUPT) != 0;
    if (frame.pts != AV_NOPTS_VALUE) decoded.Pts = static_cast<std::uint64_t>(frame.pts);
    decoded.Duration = Duration(frame);
    decoded.Offset = mOrigins[index];
    if (frame.repeat_pict != 0) mRepeats = true;
    if (!mVideo && !mJudgeFrom) FindFooting(frame, decoded.Damaged, index);
    if (!Judged(index)) return;
    if (decoded.Damaged) Error(index);
    mOut.Frames.push_back(decoded);
  }

  double Duration(const AVFrame& frame) const {
    if (!mVideo)
      return frame.sample_rate > 0 ? double(frame.nb_samples) * LibavTimeBase / frame.sample_rate
                                   : 0;
    const AVRational rate = mContext->framerate;
    if (rate.num <= 0 || rate.den <= 0) return 0;
    return LibavTimeBase * double(rate.den) / rate.num * (2 + frame.repeat_pict) / 2;
  }

  // Audio is judged from the second of two clean frames alike in rate and
  // channels with no error between: a parser that starts inside a frame may
  // take a stretch of it for a frame header and give out one frame of noise.
  void FindFooting(const AVFrame& frame, bool damaged, std::size_t index) {
    const std::pair<int, int> shape{frame.sample_rate, frame.ch_layout.nb_channels};
    if (damaged) {
      mFooting.reset();
    } else if (mFooting && *mFooting == shape) {
      mJudgeFrom = index;
    } else {
      mFooting = shape;
    }
  }

  bool Judged(std::size_t index) const { return mJudgeFrom && index >= *mJudgeFrom; }

  void Error(std::size_t index) {
    if (!mJudgeFrom) mFooting.reset();
    if (!Judged(index)) return;
    if (mOut.Errors++ == 0) mOut.FirstErrorOffset = mOrigins[index];
    mOut.ErrorOffsets.push_back(mOrigins[index]);
  }

  AVCodecContext* mContext;
  bool mVideo;
  TStreamDecoding& mOut;
  TLogSink& mSink;
  std::unique_ptr<AVFrame, TFrameFree> mFrame{av_frame_alloc()};
  std::vector<std::uint64_t> mOrigins;  // of each access unit fed
  std::optional<std::size_t> mJudgeFrom;
  bool mRepeats = false;
  std::optional<std::pair<int, int>>
      mFooting;  // the clean audio frame before, its rate and channels
};

// The access unit left out last leaves a hole in presentation order, up to
// the reorder depth before the end: the frames after it go too.
void DropAfterHole(std::vector<TDecodedFrame>& frames, std::int64_t droppedPts, int depth) {
  if (droppedPts != AV_NOPTS_VALUE) {
    const auto dropped = static_cast<std::uint64_t>(droppedPts);
    std::erase_if(frames, [&](const TDecodedFrame& frame) {
      return frame.Pts && ClockDistance(dropped, *frame.Pts) > 0;
    });
    return;
  }
  frames.resize(frames.size() - std::min(frames.size(), static_cast<std::size_t>(depth)));
}

}  // namespace

TStreamDecoding DecodeStream(const TDemuxedStream& stream, bool dropLast) {
  SilenceLibav();
  TStreamDecoding out;
  TLogSink sink{&out.Messages, 0};
  const TSinkScope scope(sink);
  const AVCodec* codec = avcodec_find_decoder(CodecId(stream));
  if (codec == nullptr) {
    out.HasDecoder = false;
    return out;
  }
  std::unique_ptr<AVCodecContext, TContextFree> context(avcodec_alloc_context3(codec));
  context->thread_count = 1;
  // The MPEG-1/2 video decoder's bitstream check takes the zero bytes that
  // constant-rate encoders stuff after a picture's last slice, which the
  // standard allows, for an error; what is missing still shows without it.
  const bool stuffedVideo = stream.Codec == TStreamCodec::Mpeg2Video;
  context->err_recognition = AV_EF_CRCCHECK | AV_EF_BUFFER | (stuffedVideo ? 0 : AV_EF_BITSTREAM);
  context->flags |= AV_CODEC_FLAG_OUTPUT_CORRUPT;
  context->pkt_timebase = AVRational{1, LibavTimeBase};
  context->time_base = AVRational{1, LibavTimeBase};
  if (avcodec_open2(context.get(), codec, nullptr) < 0) {
    out.HasDecoder = false;
    return out;
  }
  std::unique_ptr<AVPacket, TPacketFree> packet(av_packet_alloc());
  TDecoderRun run(context.get(), stream, out, sink);
  std::unique_ptr<AVCodecParserContext, TParserFree> parser(av_parser_init(codec->id));
  // A bare stream, or a multiplexed one whose video carries no PTS (GStreamer's
  // program streams): its pictures are counted by time code and place.
  const bool bare =
      stream.Codec == TStreamCodec::Mpeg2Video &&
      (stream.Id == 0 || std::none_of(stream.Packets.begin(), stream.Packets.end(),
                                      [](const TDemuxedPacket& p) { return p.Pts.has_value(); }));
  TBarePictureClock bareClock;

  // Access units are handed on one behind, so that the last can be left out.
  std::vector<std::uint8_t> held;
  std::int64_t heldPts = AV_NOPTS_VALUE, heldDts = AV_NOPTS_VALUE;
  std::uint64_t heldOrigin = 0;
  bool holding = false;
  const auto feedHeld = [&] {
    if (!holding) return;
    packet->data = held.data();
    packet->size = static_cast<int>(held.size());
    packet->pts = heldPts;
    packet->dts = heldDts;
    run.Feed(packet.get(), heldOrigin, HoldsRandomAccess(stream.Codec, held));
    holding = false;
  };
  const auto hold = [&](const std::uint8_t* data, std::size_t size, std::int64_t pts,
                        std::int64_t dts, std::uint64_t origin) {
    if (size == 0) return;  // an empty packet would tell the decoder the stream ends
    feedHeld();
    held.assign(data, data + size);
    if (bare) {
      const std::optional<std::uint64_t> synthetic = bareClock.Picture(held.data(), held.size());
      if (synthetic) pts = static_cast<std::int64_t>(*synthetic);
    }
    heldPts = pts;
    heldDts = dts;
    heldOrigin = origin;
    holding = true;
  };

  std::vector<std::uint8_t> padded;
  for (std::size_t index = 0; index < stream.Packets.size(); ++index) {
    const TDemuxedPacket& pes = stream.Packets[index];
    if (!parser) {  // a packet is an access unit (DVD LPCM)
      hold(pes.Payload.data(), pes.Payload.size(), LibavTime(pes.Pts), LibavTime(pes.Dts),
           pes.OffsetOf(0));
      continue;
    }
    // The parser reads up to AV_INPUT_BUFFER_PADDING_SIZE bytes past its input.
    padded.assign(pes.Payload.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::copy(pes.Payload.begin(), pes.Payload.end(), padded.begin());
    const std::uint8_t* data = padded.data();
    int left = static_cast<int>(pes.Payload.size());
    std::int64_t pts = LibavTime(pes.Pts), dts = LibavTime(pes.Dts);
    std::int64_t position = static_cast<std::int64_t>(index);
    while (left > 0) {
      std::uint8_t* unit = nullptr;
      int unitSize = 0;
      const int used = av_parser_parse2(parser.get(), context.get(), &unit, &unitSize, data, left,
                                        pts, dts, position);
      pts = dts = AV_NOPTS_VALUE;
      position = -1;
      data += used;
      left -= used;
      if (unitSize > 0) {
        const std::int64_t from = parser->pos;
        const std::uint64_t origin =
            from >= 0 && static_cast<std::size_t>(from) < stream.Packets.size()
                ? stream.Packets[static_cast<std::size_t>(from)].Offset
                : pes.Offset;
        hold(unit, static_cast<std::size_t>(unitSize), parser->pts, parser->dts, origin);
      }
      if (used == 0 && unitSize == 0) break;
    }
  }
  if (parser) {
    std::uint8_t* unit = nullptr;
    int unitSize = 0;
    av_parser_parse2(parser.get(), context.get(), &unit, &unitSize, nullptr, 0, AV_NOPTS_VALUE,
                     AV_NOPTS_VALUE, -1);
    if (unitSize > 0)
      hold(unit, static_cast<std::size_t>(unitSize), parser->pts, parser->dts,
           stream.Packets.empty() ? 0 : stream.Packets.back().Offset);
  }
  if (!dropLast) feedHeld();
  run.Finish();
  if (dropLast && holding) DropAfterHole(out.Frames, heldPts, context->has_b_frames);
  // A bare stream's times count pictures as coded, its time codes pictures
  // as shown: with fields repeated they disagree within a GOP.
  if (bare && run.Repeats())
    for (TDecodedFrame& frame : out.Frames) frame.Pts.reset();
  return out;
}

}  // namespace morlint
