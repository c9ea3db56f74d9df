// The fast scanner against the literal byte-by-byte model, on many random and
// adversarial streams. Any difference in a surveyed field, a search result or a
// log line fails.

#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <sstream>

#include "core/io/FileIO.h"
#include "core/scan/GopScanner.h"
#include "core/text/TimecodeText.h"
#include "support/ContainerStreams.h"
#include "support/LiteralScanner.h"
#include "support/MediaMaker.h"
#include "support/RateStreams.h"
#include "support/TempDir.h"
#include "support/TestHost.h"
#include "support/TimecodeText.h"

using namespace morlint;

namespace {

using TBytes = std::vector<std::uint8_t>;
constexpr std::size_t MiB = std::size_t{1} << 20;
static_assert(MiB % TReadFile::DefaultBufferSize == 0, "1 MiB must be a buffer boundary");

// The unoptimized sanitizer build runs a sample of the cases (the literal model
// is slow there); the ordinary build runs them all.
#ifdef __OPTIMIZE__
constexpr bool Sampled = false;
#else
constexpr bool Sampled = true;
#endif
constexpr int Share(int all) { return Sampled ? all / 8 : all; }

class TStreamMaker {
 public:
  explicit TStreamMaker(std::uint64_t seed) : Rng(seed) {}

  std::uint32_t Below(std::uint32_t n) {
    return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(Rng);
  }
  std::uint8_t AnyByte() { return static_cast<std::uint8_t>(Below(256)); }

  // Bytes that make start codes likely: zeros, ones, GOP values and others.
  std::uint8_t DenseByte() {
    static const std::uint8_t Alphabet[] = {0x00, 0x00, 0x00, 0x00, 0x01, 0x01,
                                            0xB8, 0xB8, 0xB9, 0xBA, 0xE0};
    return Below(8) == 0 ? AnyByte() : Alphabet[Below(sizeof Alphabet)];
  }

  // Header bytes from a small set, so that equal time codes recur.
  void AppendGop(TBytes& bytes) {
    static const std::uint8_t Headers[][4] = {{0x04, 0x28, 0x20, 0x80},
                                              {0x00, 0x08, 0x00, 0x00},
                                              {0x80, 0x08, 0x00, 0x40},
                                              {0xFF, 0xFF, 0xFF, 0xFF}};
    Append(bytes, {0x00, 0x00, 0x01, 0xB8});
    if (Below(3) == 0) {
      for (int i = 0; i < 4; ++i) bytes.push_back(Below(2) ? AnyByte() : DenseByte());
    } else {
      const auto& h = Headers[Below(4)];
      bytes.insert(bytes.end(), h, h + 4);
    }
  }

  // One of the small pieces that make adversarial streams.
  void AppendToken(TBytes& bytes) {
    switch (Below(10)) {
      case 0:
      case 1:
        AppendGop(bytes);
        break;
      case 2:
        Append(bytes, {0x00, 0x00, 0x01, static_cast<std::uint8_t>(0xB9 + Below(8))});
        break;
      case 3:
        Append(bytes, {0x00, 0x00, 0x01});
        break;
      case 4:
        Append(bytes, {0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0xB8});
        break;
      case 5:
        bytes.insert(bytes.end(), 1 + Below(5), 0x00);
        break;
      case 6:
        Append(bytes, {0x01, 0xB8});
        break;
      case 7:
        for (std::uint32_t n = 1 + Below(6); n > 0; --n) bytes.push_back(DenseByte());
        break;
      default:
        for (std::uint32_t n = 1 + Below(40); n > 0; --n) bytes.push_back(AnyByte());
        break;
    }
  }

  void AppendRandom(TBytes& bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) bytes.push_back(AnyByte());
  }

  // Overwrites bytes from `at` with tokens, at most `length` bytes of them.
  void PlantTokens(TBytes& bytes, std::size_t at, std::size_t length) {
    TBytes tokens;
    while (tokens.size() < length) AppendToken(tokens);
    tokens.resize(length);
    for (std::size_t i = 0; i < tokens.size() && at + i < bytes.size(); ++i)
      bytes[at + i] = tokens[i];
  }

  // `size` random bytes, dense noise across each multiple of `every` (from up
  // to `reach` bytes before it) and `pieces` runs of tokens anywhere.
  TBytes NoiseAcrossBoundaries(std::size_t size, std::size_t every, std::uint32_t reach, int pieces,
                               std::size_t pieceLength) {
    TBytes bytes;
    AppendRandom(bytes, size);
    for (std::size_t boundary = every; boundary < bytes.size(); boundary += every) {
      const std::size_t from = boundary - 1 - Below(reach);
      for (std::size_t k = from; k < from + reach + 4 && k < bytes.size(); ++k)
        bytes[k] = DenseByte();
    }
    for (int g = 0; g < pieces; ++g)
      PlantTokens(bytes, Below(static_cast<std::uint32_t>(bytes.size())), pieceLength);
    return bytes;
  }

  static void Append(TBytes& bytes, std::initializer_list<std::uint8_t> more) {
    bytes.insert(bytes.end(), more);
  }

  static void Put(TBytes& bytes, std::size_t at, const TBytes& piece) {
    for (std::size_t i = 0; i < piece.size() && at + i < bytes.size(); ++i)
      bytes[at + i] = piece[i];
  }

  std::mt19937_64 Rng;
};

std::string Show(const TSourceEntry& e) {
  std::ostringstream out;
  out << "{'" << e.FileName << "', '" << FirstTimecodeText(e) << "', " << e.FirstPos << ", '"
      << LastTimecodeText(e) << "', " << e.LastPos << "}";
  return out.str();
}

std::string HexHead(const TBytes& bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size() && i < 64; ++i)
    text += literal::ByteToHex(bytes[i]) + " ";
  return text;
}

class MpegDifferential : public ::testing::Test {
 protected:
  // Compares one stream; returns false (after reporting) on the first difference.
  bool Check(const std::string& label, const TBytes& bytes) {
    const std::string path = Dir.Write("stream.mpg", bytes);
    const literal::TSource source{path, bytes};
    const std::string where =
        label + " (size " + std::to_string(bytes.size()) + ", first bytes " + HexHead(bytes) + ")";

    TRecordingHost fastHost, modelHost;
    TSourceEntry fast, model;
    fast = SurveySource(path, fastHost);
    model = literal::SurveySource(source, modelHost);
    const bool same = Show(fast) == Show(model) && fastHost.Lines == modelHost.Lines;
    EXPECT_TRUE(same) << "survey of " << where << "\n  fast  " << Show(fast) << "\n  model "
                      << Show(model);
    if (!same) return false;

    // A search that never matches meets every time code the search can meet;
    // its log gives the wanted texts below.
    std::vector<std::string> met;
    if (!CheckSearch(where, path, source, "", &met)) return false;
    std::vector<std::string> wanted = {FirstTimecodeText(model), LastTimecodeText(model)};
    if (bytes.size() < 100000) {
      wanted.push_back("Kein");
      wanted.push_back("31:63:63.62");
    }
    if (!met.empty()) {
      wanted.push_back(met[met.size() / 2]);
      wanted.push_back(met.back());
    }
    for (const auto& w : wanted)
      if (!CheckSearch(where, path, source, w, nullptr)) return false;
    return true;
  }

  bool CheckSearch(const std::string& where, const std::string& path,
                   const literal::TSource& source, const std::string& wanted,
                   std::vector<std::string>* met) {
    TRecordingHost fastFind, modelFind;
    const std::uint64_t fastResult = FindTimecode(path, wanted, fastFind);
    const std::uint64_t modelResult = literal::FindTimecode(source, wanted, modelFind);
    const bool same = fastResult == modelResult && fastFind.Lines == modelFind.Lines;
    EXPECT_TRUE(same) << "search for '" << wanted << "' in " << where << "\n  fast  " << fastResult
                      << ", " << fastFind.Lines.size() << " lines\n  model " << modelResult << ", "
                      << modelFind.Lines.size() << " lines";
    if (met)
      for (const auto& line : modelFind.Lines) met->push_back(line.substr(10));
    return same;
  }

  TTempDir Dir;
  TStreamMaker Maker{20240611};
};

TEST_F(MpegDifferential, ShortStreamsOverDenseAlphabets) {
  for (int n = 0; n < Share(3000); ++n) {
    TBytes bytes;
    const std::uint32_t size = Maker.Below(n < 200 ? 12 : 160);
    for (std::uint32_t i = 0; i < size; ++i) bytes.push_back(Maker.DenseByte());
    if (!Check("dense stream " + std::to_string(n), bytes)) return;
  }
}

TEST_F(MpegDifferential, TokenStreams) {
  for (int n = 0; n < Share(1500); ++n) {
    TBytes bytes;
    const std::uint32_t tokens = Maker.Below(n < 500 ? 8 : 200);
    for (std::uint32_t i = 0; i < tokens; ++i) Maker.AppendToken(bytes);
    if (!Check("token stream " + std::to_string(n), bytes)) return;
  }
}

// Start codes and zero runs that straddle a buffer boundary of the reader (1 MiB is
// one, being a multiple of its buffer size).
TEST_F(MpegDifferential, StartCodesAcrossBufferBoundaries) {
  const std::vector<TBytes> pieces = {
      {0x00, 0x00, 0x01, 0xB8, 0x04, 0x28, 0x20, 0x80},
      {0x00, 0x00, 0x01, 0xBA},
      {0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0xB8, 0x00, 0x08, 0x00, 0x00},
      {0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xB8, 0x80, 0x08, 0x00, 0x40},
      {0x00, 0x01, 0xB8, 0x04, 0x28, 0x20, 0x80},
      {0x00, 0x00, 0x01, 0xB8, 0x00, 0x00, 0x01, 0xB8, 0x04, 0x28, 0x20, 0x80, 0x00, 0x00, 0x01,
       0xB8},
  };
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    for (std::size_t back = 0; back <= 9; ++back) {
      if (Sampled && (back < 3 || back > 5)) continue;
      TBytes bytes;
      Maker.AppendRandom(bytes, MiB + 4096 + Maker.Below(200000));
      // A GOP near the start in half of the cases, so the first pass ends early.
      if (back % 2 == 0) Maker.PlantTokens(bytes, 1000, 200);
      TStreamMaker::Put(bytes, MiB - back, pieces[p]);
      if (!Check("piece " + std::to_string(p) + " at 1 MiB - " + std::to_string(back), bytes))
        return;
    }
  }
  // Dense noise across the boundary, and streams beyond 2 MiB.
  for (int i = 0; i < Share(24); ++i) {
    const std::size_t size = (i % 3 == 0 ? 2 * MiB : MiB) + 500000 + Maker.Below(300000);
    const TBytes bytes = Maker.NoiseAcrossBoundaries(size, MiB, 20, 6, 40);
    if (!Check("dense noise at the boundaries " + std::to_string(i), bytes)) return;
  }
}

// Long searches, whose start codes are marked a read buffer at a time: codes
// straddle the boundaries between the buffers marked.
TEST_F(MpegDifferential, SearchesOverManyMarkedBuffers) {
  constexpr std::size_t Buffer = TReadFile::DefaultBufferSize;
  for (int i = 0; i < (Sampled ? 1 : 4); ++i) {
    const std::size_t size = 5 * MiB + 300000 + Maker.Below(1500000);
    const TBytes bytes = Maker.NoiseAcrossBoundaries(size, Buffer, 12, 12, 60);
    if (!Check("marked buffers " + std::to_string(i), bytes)) return;
  }
}

// The search reads alone: it asks for no second thread (one that read every
// other buffer did not pay), and what it finds does not hang on one.
TEST_F(MpegDifferential, SearchesWithoutASecondThread) {
  int refused = 0;
  SetFileSeam({.Open = {}, .Read = {}, .Flushed = {}, .Thread = [&refused] {
                 ++refused;
                 return EAGAIN;
               }});
  const TBytes bytes =
      Maker.NoiseAcrossBoundaries(5 * MiB + 300000, TReadFile::DefaultBufferSize, 12, 12, 60);
  Check("no second thread", bytes);
  SetFileSeam({});
  EXPECT_EQ(refused, 0);
}

// The same in a program stream and a transport stream at HD rate, whose
// runs are packets of 2 KiB and of 184 bytes.
TEST_F(MpegDifferential, ContainersAtHdRate) {
  const std::string ps = HdStream();
  const std::string ts =
      MakeStreamWithFfmpeg("hd-rate-ts", {"-i", ps, "-c", "copy", "-f", "mpegts"});
  for (const std::string& stream : {ps, ts}) {
    const TBytes bytes = ReadAll(stream);
    ASSERT_GT(bytes.size(), 5 * MiB);
    if (!Check(stream, bytes)) return;
    if (Sampled) return;
  }
}

// Transport streams whose plain video packets the search passes over
// unscanned: GOP start codes and their first bytes (00, 00 00, 00 00 01) at
// the ends of packets and split across them, packets that end in 00 or 01,
// adaptation fields, and between the video packets others: audio with GOP
// start codes of its own, the PAT again, and packets without their sync byte.
TEST_F(MpegDifferential, TransportStreamsWithCodesAtPacketEnds) {
  const std::vector<TBytes> ends = {{0x00}, {0x00, 0x00}, {0x00, 0x00, 0x01}, {0x01}};
  int round = 0;
  for (const std::size_t packetSize : {std::size_t{188}, std::size_t{192}})
    for (const int adaptationEvery : {0, 5}) {
      TBytes video;
      Maker.AppendRandom(video, Sampled ? 300000 : MiB + Maker.Below(400000));
      const TTransportStreamLayout layout{.PacketSize = packetSize,
                                          .AdaptationEvery = adaptationEvery};
      // The stream's packets fall where they fall whatever its bytes: the
      // places where its next byte lies in another packet, from a first wrap.
      const std::vector<std::uint64_t> offsets = WrapTransportStream(video, layout).EsOffsets;
      for (std::size_t i = 1; i < video.size(); ++i) {
        if (offsets[i] == offsets[i - 1] + 1 || Maker.Below(12) != 0) continue;
        TBytes piece;
        if (Maker.Below(3) == 0)
          piece = ends[Maker.Below(static_cast<std::uint32_t>(ends.size()))];
        else
          Maker.AppendGop(piece);
        const std::size_t before = Maker.Below(std::min<std::uint32_t>(4, piece.size()) + 1);
        TStreamMaker::Put(video, i - std::min(i, before), piece);
      }
      const TBytes wrapped = WrapTransportStream(video, layout).Bytes;
      TBytes bytes(wrapped.begin(), wrapped.begin() + 2 * packetSize);  // PAT and PMT
      const std::size_t prefix = packetSize - 188;
      for (std::size_t at = 2 * packetSize; at < wrapped.size(); at += packetSize) {
        if (Maker.Below(9) == 0) {
          TBytes other(prefix, 0x00);
          switch (Maker.Below(4)) {
            case 0:  // the PAT again
              other.assign(wrapped.begin(), wrapped.begin() + packetSize);
              break;
            case 1:  // no sync byte
              TStreamMaker::Append(other, {0x48, 0x01, 0x00, 0x10});
              Maker.AppendRandom(other, 184);
              break;
            default:  // audio, with start codes of its own
              TStreamMaker::Append(other, {0x47, 0x01, 0x01, 0x10});
              Maker.AppendRandom(other, 184);
              Maker.PlantTokens(other, prefix + 4 + Maker.Below(170), 14);
              break;
          }
          bytes.insert(bytes.end(), other.begin(), other.end());
        }
        bytes.insert(bytes.end(), wrapped.begin() + static_cast<std::ptrdiff_t>(at),
                     wrapped.begin() +
                         static_cast<std::ptrdiff_t>(std::min(at + packetSize, wrapped.size())));
      }
      if (!Check("transport stream " + std::to_string(round++), bytes)) return;
    }
}

// Sizes around the whole-kilobyte threshold of the tail pass, with start codes
// around the seek position and at the very end, so the window carried from the
// first pass meets the bytes at the seek position.
TEST_F(MpegDifferential, TailSeekAndCarriedWindow) {
  const std::vector<std::size_t> sizes = {400383, 400384, 400385, 401407, 401408, 402431, 402432};
  const std::vector<TBytes> ends = {{},
                                    {0x00},
                                    {0x00, 0x00},
                                    {0x00, 0x00, 0x01},
                                    {0x00, 0x00, 0x01, 0xB9},
                                    {0x00, 0x00, 0x01, 0xB8},
                                    {0x00, 0x00, 0x01, 0xB8, 0x04},
                                    {0x00, 0x00, 0x01, 0xB8, 0x04, 0x28, 0x20},
                                    {0x00, 0x00, 0x01, 0xB8, 0x04, 0x28, 0x20, 0x80}};
  const std::vector<TBytes> atSeek = {{0xB8, 0x04, 0x28, 0x20, 0x80},
                                      {0x01, 0xB8, 0x00, 0x08, 0x00, 0x00},
                                      {0x00, 0x01, 0xB8, 0x80, 0x08, 0x00, 0x40},
                                      {0x00, 0x00, 0x01, 0xB8, 0x04, 0x28, 0x20, 0x80},
                                      {0x01, 0x00, 0x00, 0x01, 0xB8, 0xFF, 0xFF, 0xFF, 0xFF}};
  for (int round = 0; round < (Sampled ? 18 : 70); ++round) {
    std::size_t size = round < 2 * static_cast<int>(sizes.size())
                           ? sizes[round % sizes.size()]
                           : 399000 + Maker.Below(round % 5 == 0 ? 1400000 : 30000);
    const TBytes& end = ends[round % ends.size()];
    const TBytes& seekPiece = atSeek[(round / 3) % atSeek.size()];
    TBytes bytes;
    Maker.AppendRandom(bytes, size);
    // No zero bytes, so that no start code but the planted ones exists.
    for (auto& b : bytes) b |= 0x02;
    const std::size_t seek = size / 1024 * 1024 > 400000 ? size / 1024 * 1024 - 400000 : 0;
    const std::size_t shift = Maker.Below(4);  // the piece starts up to 3 bytes before the seek
    if (seek >= shift) TStreamMaker::Put(bytes, seek - shift, seekPiece);
    if (round % 4 == 1) Maker.PlantTokens(bytes, 50, 30);
    if (round % 4 == 2) Maker.PlantTokens(bytes, bytes.size() - 3000, 500);
    if (end.size() <= bytes.size()) TStreamMaker::Put(bytes, bytes.size() - end.size(), end);
    if (!Check("tail round " + std::to_string(round) + " seek " + std::to_string(seek) + " shift " +
                   std::to_string(shift),
               bytes))
      return;
  }
}

}  // namespace
