#include "core/decode/DecodeAcross.h"

#include <algorithm>

#include "core/decode/FrameAccount.h"
#include "core/decode/SeamWindow.h"
#include "core/decode/StreamDecoder.h"
#include "core/mpeg/ProgramMap.h"

namespace morlint {

namespace {

TWindowSource SourceOf(TReadFile& file) {
  TWindowSource source;
  source.Container = DetectContainer(file);
  if (source.Container == TContainer::TransportStream188 ||
      source.Container == TContainer::TransportStream192)
    source.Program = ReadProgramMap(file, PacketSizeOf(source.Container)).Streams;
  return source;
}

// A stream's decode of one stretch, judged.
struct TJudged {
  TStreamDecoding Decoding;
  TFrameAccount Account;
  bool Failed() const { return Decoding.Errors > 0 || !Account.RunsOn(); }
};

TJudged Judge(const TDemuxedStream& stream) {
  TJudged judged{DecodeStream(stream, true), {}};
  judged.Account = AccountFrames(judged.Decoding.Frames);
  return judged;
}

const TDemuxedStream* Find(const std::vector<TDemuxedStream>& streams, int id) {
  for (const TDemuxedStream& stream : streams)
    if (stream.Id == id) return &stream;
  return nullptr;
}

bool FailsAlone(const std::vector<TDemuxedStream>& streams, int id) {
  const TDemuxedStream* stream = Find(streams, id);
  return stream != nullptr && Judge(*stream).Failed();
}

// The video stream's bytes as the decoder's buffer receives them, and where
// the later part's share of them begins.
TVbvAccount VbvAcross(const TDemuxedStream& stream, std::uint64_t split) {
  if (stream.Codec != TStreamCodec::Mpeg2Video) return {};
  std::vector<std::uint8_t> es;
  std::optional<std::size_t> esSplit;
  for (const TDemuxedPacket& packet : stream.Packets) {
    const std::vector<std::uint8_t>& payload = packet.Payload;
    if (!esSplit && !payload.empty() && packet.OffsetOf(payload.size() - 1) >= split) {
      // The first payload byte at or after the cut: offsets grow along the payload.
      std::size_t low = 0, high = payload.size() - 1;
      while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (packet.OffsetOf(middle) >= split)
          high = middle;
        else
          low = middle + 1;
      }
      esSplit = es.size() + low;
    }
    es.insert(es.end(), payload.begin(), payload.end());
  }
  if (!esSplit) return {};
  return AccountVbv(es.data(), es.size(), *esSplit);
}

}  // namespace

std::uint64_t TSeamDecode::Pictures() const {
  std::uint64_t pictures = 0;
  for (const TStreamDecode& stream : Streams)
    if (stream.Kind == TStreamKind::Video) pictures += stream.Frames;
  return pictures;
}

std::int64_t TSeamDecode::MissingVideoBytes() const {
  for (const TStreamDecode& stream : Streams)
    if (!stream.Vbv.RunsOn) return stream.Vbv.MissingBytes;
  return 0;
}

std::vector<std::uint64_t> TSeamDecode::AudioFrames() const {
  std::vector<std::uint64_t> frames;
  for (const TStreamDecode& stream : Streams)
    if (stream.Kind == TStreamKind::Audio) frames.push_back(stream.Frames);
  return frames;
}

double TSeamDecode::MissingSeconds() const {
  double missing = 0;
  for (const TStreamDecode& stream : Streams) missing = std::max(missing, stream.MissingSeconds);
  return missing;
}

TSeamDecode DecodeAcross(TReadFile& earlier, std::uint64_t earlierEnd, TReadFile& later,
                         std::uint64_t laterBegin) {
  TSeamDecode result;
  const TWindowSource source = SourceOf(earlier);
  result.WindowBegin = WindowBegin(earlier, source, earlierEnd, WindowReach, result.BytesRead);
  result.WindowEnd = WindowEnd(later, source, laterBegin, WindowReach, result.BytesRead);

  // The window as the joined file holds it; offsets in it are positions.
  std::vector<std::uint8_t> joined =
      ReadStretch(earlier, result.WindowBegin, earlierEnd, result.BytesRead);
  const std::size_t split = joined.size();
  const std::vector<std::uint8_t> tail =
      ReadStretch(later, laterBegin, result.WindowEnd, result.BytesRead);
  joined.insert(joined.end(), tail.begin(), tail.end());
  std::vector<TDemuxedStream> streams =
      DemuxStreams(joined.data(), joined.size(), 0, source.Container, source.Program);

  bool anyFailed = false, anyWithout = false;
  for (const TDemuxedStream& stream : streams) {
    TStreamDecode decode;
    decode.Kind = IsVideoCodec(stream.Codec) ? TStreamKind::Video : TStreamKind::Audio;
    decode.Codec = stream.Codec;
    decode.Id = stream.Id;
    const TJudged judged = Judge(stream);
    decode.HasDecoder = judged.Decoding.HasDecoder;
    decode.Frames = judged.Decoding.Frames.size();
    decode.Errors = judged.Decoding.Errors;
    decode.Countable = judged.Account.Countable;
    decode.FramesAccounted = judged.Account.RanOn;
    decode.MissingFrames = judged.Account.MissingFrames;
    decode.DoubledFrames = judged.Account.DoubledFrames;
    decode.MissingSeconds = judged.Account.MissingSeconds;
    decode.DoubledSeconds = judged.Account.DoubledSeconds;
    decode.Messages = judged.Decoding.Messages;
    decode.Vbv = VbvAcross(stream, split);
    std::optional<std::uint64_t> fault = judged.Decoding.FirstErrorOffset;
    if (!judged.Account.RunsOn() && (!fault || judged.Account.FirstBreakOffset < *fault))
      fault = judged.Account.FirstBreakOffset;
    if (fault) {
      decode.FaultInLater = *fault >= split;
      decode.FaultOffset =
          decode.FaultInLater ? laterBegin + (*fault - split) : result.WindowBegin + *fault;
    }
    if (!decode.HasDecoder) anyWithout = true;
    anyFailed = anyFailed || decode.Failed();
    result.Streams.push_back(std::move(decode));
  }

  streams = {};  // the shares alone are demultiplexed anew
  if (anyFailed) {
    // Each part's share alone: the earlier up to its last whole access unit,
    // the later from its first random-access point on.
    const std::vector<TDemuxedStream> earlierAlone =
        DemuxStreams(joined.data(), split, 0, source.Container, source.Program);
    const std::vector<TDemuxedStream> laterAlone = DemuxStreams(
        joined.data() + split, joined.size() - split, split, source.Container, source.Program);
    bool earlierDamaged = false, laterDamaged = false;
    for (TStreamDecode& decode : result.Streams) {
      if (!decode.Failed()) continue;
      decode.EarlierDamaged = FailsAlone(earlierAlone, decode.Id);
      decode.LaterDamaged = FailsAlone(laterAlone, decode.Id);
      earlierDamaged = earlierDamaged || decode.EarlierDamaged;
      laterDamaged = laterDamaged || decode.LaterDamaged;
    }
    result.Verdict = earlierDamaged ? TDecodeVerdict::EarlierDamaged
                     : laterDamaged ? TDecodeVerdict::LaterDamaged
                                    : TDecodeVerdict::Broken;
  } else if (anyWithout) {
    result.Verdict = TDecodeVerdict::NoDecoder;
  } else if (result.Pictures() == 0 && result.AudioFrames().empty()) {
    result.Verdict = TDecodeVerdict::NothingToDecode;
  } else {
    result.Verdict = TDecodeVerdict::Clean;
  }
  return result;
}

}  // namespace morlint
