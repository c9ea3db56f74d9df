// The overlaps found by bytes: every length from one byte up, the video
// bytes among them, where a damaged copy differs, and reads that stay linear
// in runs of identical bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/io/FileIO.h"
#include "core/seams/OverlapCandidates.h"
#include "core/seams/PacketOverlap.h"
#include "core/seams/SeamProof.h"
#include "core/seams/ShortOverlap.h"
#include "support/ContainerStreams.h"
#include "support/MediaMaker.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

using namespace morlint;

namespace {

using TBytes = std::vector<std::uint8_t>;

const std::string Picture = "testsrc2=size=720x576:rate=25";
const std::string Tone = "sine=frequency=440:sample_rate=48000";

std::string ProgramStream() {
  return MakeStreamWithFfmpeg("overlap-pal-dvd", {"-f", "lavfi", "-i", Picture, "-f", "lavfi", "-i",
                                                  Tone, "-t", "4", "-target", "pal-dvd"});
}
std::string TransportStream() {
  return MakeStreamWithFfmpeg("overlap-mpeg2-ts",
                              {"-f", "lavfi", "-i", Picture, "-f", "lavfi", "-i", Tone, "-t", "4",
                               "-c:v", "mpeg2video", "-b:v", "5M", "-c:a", "mp2", "-f", "mpegts"});
}
std::string ElementaryStream() {
  return MakeStreamWithFfmpeg("overlap-mpeg2-es", {"-f", "lavfi", "-i", Picture, "-t", "4", "-c:v",
                                                   "mpeg2video", "-b:v", "5M", "-f", "mpeg2video"});
}

TBytes Slice(const TBytes& bytes, std::uint64_t begin, std::uint64_t end) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(begin),
          bytes.begin() + static_cast<std::ptrdiff_t>(end)};
}

TBytes Random(std::size_t size, unsigned seed) {
  TBytes bytes(size);
  std::mt19937 random(seed);
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

}  // namespace

// A cut with an overlap of any length, from one byte up, is found as that
// overlap, whole and agreeing; only the video payload counts towards a proof.
TEST(OverlapCandidates, EveryOverlapLengthIsFoundAndItsVideoBytesCounted) {
  struct TStream {
    const char* What;
    std::string (*Make)();
    std::uint64_t Unit;  // the cut lies on a pack or packet start
    bool Bare;
  };
  const TStream streams[] = {{"program stream", ProgramStream, 2048, false},
                             {"transport stream", TransportStream, 188, false},
                             {"elementary stream", ElementaryStream, 1, true}};
  for (const TStream& stream : streams) {
    const TBytes whole = ReadAll(stream.Make());
    const std::uint64_t cut = whole.size() / 2 / stream.Unit * stream.Unit;
    for (const std::uint64_t overlap : {1, 9, 100, 188, 2047, 4096, 100000}) {
      SCOPED_TRACE(std::string(stream.What) + ", overlap " + std::to_string(overlap));
      TTempDir dir;
      const TOpenFile a(dir.Write("a", Slice(whole, 0, cut + overlap)));
      const TOpenFile b(dir.Write("b", Slice(whole, cut, whole.size())));
      TRecordingHost host;
      const std::vector<TOverlapCandidate> found =
          FindOverlapCandidates(a, b, 0, 1024 * 1024, host);
      // Longer ones may agree too where the stream repeats itself at the cut.
      const auto it = std::find_if(found.begin(), found.end(), [&](const TOverlapCandidate& f) {
        return f.Overlap() == overlap;
      });
      ASSERT_NE(it, found.end());
      const TOverlapCandidate& candidate = *it;
      EXPECT_EQ(candidate.Cut, (TSeamCut{cut + overlap, overlap}));
      EXPECT_EQ(candidate.AgreeingBytes, overlap);
      EXPECT_TRUE(candidate.Agrees());
      EXPECT_EQ(candidate.VideoBytes < overlap, !stream.Bare);
      EXPECT_EQ(candidate.ProvenByBytes(), candidate.VideoBytes >= MinProvenBytes);
      if (overlap >= 100000 || overlap < MinProvenBytes) {
        EXPECT_EQ(candidate.ProvenByBytes(), overlap >= 100000);
      }
      for (std::size_t k = 1; k < found.size(); ++k)
        EXPECT_LT(found[k].Overlap(), found[k - 1].Overlap());
    }
  }
}

// Two films that share their sound: the bytes before the GOP header agree
// through an audio pack and the pack and PES headers, the video after it
// differs. Byte for byte that was a proof; in video bytes it is none.
TEST(OverlapCandidates, IdenticalAudioAndHeadersProveNoOverlapAtAGopHeader) {
  const TBytes gop = {0x00, 0x00, 0x01, 0xB8, 0x00, 0x08, 0x00, 0x00};
  const auto film = [&](unsigned seed) {
    TBytes video = Random(40000, seed);
    for (std::size_t k = 0; k + 2 < video.size(); ++k)
      if (video[k] == 0 && video[k + 1] == 0) video[k + 1] = 1;  // no start code by chance
    std::copy(gop.begin(), gop.end(), video.begin() + 20000);    // opens the 11th packet
    return WrapProgramStream(video, {.Payloads = {2000}, .Audio = TBytes(3000, 0x55)});
  };
  const TWrapped one = film(1), other = film(2);
  const std::uint64_t header = one.EsOffsets[20000];
  ASSERT_EQ(header, other.EsOffsets[20000]);
  TTempDir dir;
  struct TCase {
    const char* What;
    const TWrapped& Earlier;
    bool Proven;
  };
  const TCase cases[] = {{"two films", other, false}, {"one film", one, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // The earlier part ends 4,000 bytes after the header, the later holds all.
    const TOpenFile a(dir.Write("a", Slice(c.Earlier.Bytes, 0, header + 8 + 4000)));
    const TOpenFile b(dir.Write("b", one.Bytes));
    TRecordingHost host;
    TOverlapProof proof(a, b, host);
    const TAgreement twoFilms = proof.Measure(header, header, c.Proven ? 4000 : 0);
    EXPECT_GE(twoFilms.Bytes, MinProvenBytes);  // bytes alone would prove both
    EXPECT_EQ(twoFilms.Proven(), c.Proven);
    EXPECT_EQ(twoFilms.VideoBytes >= MinProvenBytes, c.Proven);
  }
}

// The two copies of an overlap differ in two stretches: the candidate says
// where, in the later part's offsets, and counts the rest as agreeing.
TEST(OverlapCandidates, ADamagedOverlapCarriesWhereTheCopiesDiffer) {
  const TBytes whole = Random(600000, 3);
  const std::uint64_t cut = 200000, end = 500000;
  TBytes earlier = Slice(whole, 0, end);
  for (std::uint64_t k = 250000; k < 250010; ++k) earlier[k] ^= 0xFF;
  earlier[400000] ^= 0x01;
  TTempDir dir;
  const TOpenFile a(dir.Write("a", earlier)), b(dir.Write("b", Slice(whole, cut, whole.size())));
  TRecordingHost host;
  const TOverlapCandidate measured = MeasureOverlap(a, cut, b, 0, host);
  EXPECT_EQ(measured.Cut, (TSeamCut{end, end - cut}));
  EXPECT_EQ(measured.Differing,
            (std::vector<TDifferingStretch>{{250000 - cut, 10}, {400000 - cut, 1}}));
  EXPECT_EQ(measured.AgreeingBytes, end - cut - 11);
  EXPECT_FALSE(measured.ProvenByBytes());
  // The cut takes each stretch from the copy that a decoder calls clean.
  struct TCase {
    const char* What;
    TCleanCopy First, Second;
    std::optional<TSeamCut> Cut;
    TUnprovenReason Reason;
  };
  const TCase cases[] = {
      {"later clean in both", TCleanCopy::Later, TCleanCopy::Later, TSeamCut{cut, 0},
       TUnprovenReason::None},
      {"earlier clean in both", TCleanCopy::Earlier, TCleanCopy::Earlier,
       TSeamCut{400001, 400001 - cut}, TUnprovenReason::None},
      {"earlier, then later", TCleanCopy::Earlier, TCleanCopy::Later,
       TSeamCut{250010, 250010 - cut}, TUnprovenReason::None},
      {"later, then earlier", TCleanCopy::Later, TCleanCopy::Earlier, std::nullopt,
       TUnprovenReason::OverlapDisagrees},
      {"both copies damaged", TCleanCopy::Neither, TCleanCopy::Later, std::nullopt,
       TUnprovenReason::BothCopiesDamaged},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TCutAroundDamage placed =
        PlaceCutAroundDamage(measured, [&](const TDifferingStretch& stretch) {
          return stretch == measured.Differing[0] ? c.First : c.Second;
        });
    EXPECT_EQ(placed.Cut, c.Cut);
    EXPECT_EQ(placed.Reason, c.Reason);
  }
  // The key search finds it, agreeing in part.
  const TPacketOverlap found = FindPacketOverlap(a, b, 1024 * 1024, end, host);
  EXPECT_EQ(found.Kind, TPacketOverlapKind::Partial);
  EXPECT_EQ(found.Candidate.Differing, measured.Differing);
}

// A later part that begins inside a long run of identical bytes (zero
// stuffing, null packets) is looked for in one pass: the search reads its
// stretch of each part once, however many places in it repeat the start.
TEST(OverlapCandidates, RunsOfIdenticalBytesAreSearchedInOnePass) {
  constexpr std::uint64_t Run = 8 << 20, Buffer = TReadFile::DefaultBufferSize;
  const TBytes random = Random(1 << 20, 4);
  TBytes zeros = random;
  zeros.resize(random.size() + Run, 0);
  zeros.insert(zeros.end(), random.begin(), random.end());
  // Null packets after a few video packets.
  TBytes nulls = WrapTransportStream(Random(200000, 5), {}).Bytes;
  const std::uint64_t video = nulls.size();
  for (std::uint64_t k = 0; k < Run / 188; ++k) {
    const TBytes packet = {0x47, 0x1F, 0xFF, static_cast<std::uint8_t>(0x10 | (k & 15))};
    nulls.insert(nulls.end(), packet.begin(), packet.end());
    nulls.resize(nulls.size() + 184, 0xFF);
  }
  const TBytes tail = WrapTransportStream(Random(200000, 6), {}).Bytes;
  nulls.insert(nulls.end(), tail.begin(), tail.end());
  struct TCase {
    const char* What;
    const TBytes& Whole;
    std::uint64_t From;  // the earlier part's last GOP header, as the survey gives it
    std::uint64_t LaterBegins, EarlierEnds;
  };
  // In a run every shift agrees as far as the run (and its counters) repeat,
  // so a gap there looks like an overlap too: of nothing a decoder reads.
  const std::uint64_t half = video + Run / 2 / 188 * 188;
  const TCase cases[] = {
      {"zeros, overlapping", zeros, 1000, random.size() + 4096, random.size() + Run - 4096},
      {"zeros, a gap", zeros, 1000, random.size() + Run / 2, random.size() + Run / 4},
      {"null packets, overlapping", nulls, 1000, half, half + 188 * 2000},
      {"null packets, a gap", nulls, 1000, half, half - 188 * 2000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TTempDir dir;
    const TOpenFile a(dir.Write("a", Slice(c.Whole, 0, c.EarlierEnds)));
    const TOpenFile b(dir.Write("b", Slice(c.Whole, c.LaterBegins, c.Whole.size())));
    TRecordingHost host;
    const std::uint64_t stretch = 2 * (c.EarlierEnds - c.From);  // of both parts
    std::uint64_t before = TReadFile::TotalBytesRead();
    const TShortOverlap shortOverlap = FindShortOverlap(a, c.From, b, host);
    std::uint64_t read = TReadFile::TotalBytesRead() - before;
    EXPECT_LE(read, 2 * stretch + Buffer) << "the short-overlap search read " << read;
    std::printf("%s: the short-overlap search read %llu bytes for a stretch of %llu\n", c.What,
                static_cast<unsigned long long>(read), static_cast<unsigned long long>(stretch));
    ASSERT_GT(shortOverlap.Bytes, 0u);
    EXPECT_EQ(std::memcmp(&c.Whole[c.EarlierEnds - shortOverlap.Bytes], &c.Whole[c.LaterBegins],
                          shortOverlap.Bytes),
              0);
    if (c.EarlierEnds > c.LaterBegins) {
      EXPECT_GE(shortOverlap.Bytes, c.EarlierEnds - c.LaterBegins);
    }
    EXPECT_FALSE(shortOverlap.Candidates.front().HoldsVideo());

    before = TReadFile::TotalBytesRead();
    FindPacketOverlap(a, b, 1024 * 1024, c.EarlierEnds, host);
    read = TReadFile::TotalBytesRead() - before;
    EXPECT_LE(read, 2 * 2 * c.EarlierEnds + 4 * Buffer) << "the key search read " << read;
  }
}
