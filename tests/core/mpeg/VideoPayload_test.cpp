// The container layer: the video payload of program and transport streams is
// the elementary stream that ffmpeg itself takes out of them, byte for byte,
// with each run at its file offset.

#include "core/mpeg/VideoPayload.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "core/mpeg/ProgramStream.h"
#include "core/mpeg/TransportStream.h"
#include "support/MediaMaker.h"
#include "support/SyntheticStream.h"
#include "support/TempDir.h"

using namespace morlint;

namespace {

using TBytes = std::vector<std::uint8_t>;

struct TReadBack {
  TBytes Bytes;
  bool RunsAtTheirOffsets = true;
  std::vector<std::pair<std::uint64_t, std::size_t>> Runs;  // offset and size of each
};

// Every run from `from` on (0: from the start, without a seek), taken one at
// a time or as many at a time as the read buffer holds (each batch looked at
// only once it is complete: its runs are valid together).
TReadBack PayloadOf(const std::string& path, TContainer container, std::uint64_t from = 0,
                    bool batched = false, std::size_t bufferSize = TReadFile::DefaultBufferSize) {
  const TBytes file = ReadAll(path);
  TReadFile reader(path, bufferSize);
  const auto payload = OpenVideoPayload(reader, container);
  if (from > 0) payload->Seek(from);
  TReadBack back;
  std::array<TPayloadRun, 32> runs;
  for (;;) {
    const std::size_t count =
        batched ? payload->NextRuns(runs.data(), runs.size()) : (payload->Next(runs[0]) ? 1 : 0);
    if (count == 0) break;
    for (std::size_t i = 0; i < count; ++i) {
      const TPayloadRun& run = runs[i];
      back.Bytes.insert(back.Bytes.end(), run.Data, run.Data + run.Size);
      back.RunsAtTheirOffsets =
          back.RunsAtTheirOffsets && run.Offset + run.Size <= file.size() &&
          std::equal(run.Data, run.Data + run.Size, file.begin() + run.Offset);
      back.Runs.emplace_back(run.Offset, run.Size);
    }
  }
  return back;
}

TContainer Detected(const std::string& path) {
  TReadFile reader(path);
  return DetectContainer(reader);
}

const std::vector<std::string> Picture = {"-f", "lavfi", "-i",
                                          "testsrc=size=176x144:rate=25:duration=3"};
const std::vector<std::string> Sound = {"-f", "lavfi", "-i", "sine=duration=3"};

std::vector<std::string> Args(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The elementary stream as ffmpeg copies it out of the container.
TBytes ElementaryStreamOf(const std::string& name, const std::string& container,
                          const std::string& format) {
  return ReadAll(MakeStreamWithFfmpeg(
      name + "-es", {"-i", container, "-map", "0:v", "-c:v", "copy", "-f", format}));
}

// Each packet of a 188-byte stream behind a 4-byte prefix, as M2TS writes it.
TBytes WithPrefixes(const TBytes& ts) {
  TBytes out;
  for (std::size_t at = 0; at + TsPacketSize <= ts.size(); at += TsPacketSize) {
    const std::uint32_t stamp = static_cast<std::uint32_t>(at);
    for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back(static_cast<std::uint8_t>(stamp >> shift));
    out.insert(out.end(), ts.begin() + at, ts.begin() + at + TsPacketSize);
  }
  return out;
}

}  // namespace

TEST(VideoPayload, IsTheElementaryStreamOfEachContainer) {
  TTempDir dir;
  const std::string ps2 = MakeStreamWithFfmpeg(
      "payload-ps2",
      Args({Picture,
            Sound,
            {"-c:v", "mpeg2video", "-g", "12", "-b:v", "600k", "-c:a", "mp2", "-f", "vob"}}));
  const std::string ps1 = MakeStreamWithFfmpeg(
      "payload-ps1",
      Args({Picture,
            Sound,
            {"-c:v", "mpeg1video", "-g", "12", "-b:v", "600k", "-c:a", "mp2", "-f", "mpeg"}}));
  const std::string ts = MakeStreamWithFfmpeg(
      "payload-ts",
      Args({Picture,
            Sound,
            {"-c:v", "mpeg2video", "-g", "12", "-b:v", "600k", "-c:a", "mp2", "-f", "mpegts"}}));
  const std::string m2ts = dir.Write("payload.m2ts", WithPrefixes(ReadAll(ts)));
  struct TCase {
    std::string Path;
    TContainer Container;
    TBytes Expected;
  };
  const TCase cases[] = {
      {ps2, TContainer::ProgramStream, ElementaryStreamOf("payload-ps2", ps2, "mpeg2video")},
      {ps1, TContainer::ProgramStream, ElementaryStreamOf("payload-ps1", ps1, "mpeg1video")},
      {ts, TContainer::TransportStream188, ElementaryStreamOf("payload-ts", ts, "mpeg2video")},
      {m2ts, TContainer::TransportStream192, ElementaryStreamOf("payload-ts", ts, "mpeg2video")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    ASSERT_EQ(Detected(c.Path), c.Container);
    ASSERT_GT(c.Expected.size(), 10000u);
    const TReadBack back = PayloadOf(c.Path, c.Container);
    EXPECT_TRUE(back.Bytes == c.Expected)
        << back.Bytes.size() << " bytes, not " << c.Expected.size();
    EXPECT_TRUE(back.RunsAtTheirOffsets);

    // Taken a read buffer's packets at a time, the runs are the same, also
    // where packets straddle the end of a small buffer.
    for (const std::size_t buffer : {TReadFile::DefaultBufferSize, std::size_t{5000}}) {
      const TReadBack single = PayloadOf(c.Path, c.Container, 0, false, buffer);
      const TReadBack batched = PayloadOf(c.Path, c.Container, 0, true, buffer);
      EXPECT_TRUE(batched.Runs == single.Runs) << buffer;
      EXPECT_TRUE(batched.Bytes == c.Expected) << buffer;
      EXPECT_TRUE(batched.RunsAtTheirOffsets) << buffer;
    }

    // From inside a packet the parse finds its footing and gives the rest.
    const std::uint64_t middle = ReadAll(c.Path).size() / 2 + 77;
    const TReadBack rest = PayloadOf(c.Path, c.Container, middle);
    ASSERT_GT(rest.Bytes.size(), c.Expected.size() / 4);
    EXPECT_TRUE(std::equal(rest.Bytes.rbegin(), rest.Bytes.rend(), c.Expected.rbegin()));
    EXPECT_TRUE(rest.RunsAtTheirOffsets);
  }
}

TEST(VideoPayload, BareFilesAreTheirOwnStream) {
  TTempDir dir;
  const TBytes bytes = MakeGopStream(600000, {{100, "00:00:01.00"}, {400000, "00:00:02.00"}});
  const std::string path = dir.Write("bare.mpg", bytes);
  ASSERT_EQ(Detected(path), TContainer::Bare);
  EXPECT_TRUE(PayloadOf(path, TContainer::Bare).Bytes == bytes);
  // A pack start code alone, without packs after it, is no program stream.
  TBytes lone = bytes;
  const TBytes pack = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04,
                       0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8};
  std::copy(pack.begin(), pack.end(), lone.begin() + 5000);
  EXPECT_EQ(Detected(dir.Write("lone.mpg", lone)), TContainer::Bare);
}

// A PES header whose last bytes are 00 00 before a payload that begins 01 B8:
// the payload starts with 01 B8, no zero of the header comes with it.
TEST(VideoPayload, PacketHeadersAreNoPartOfThePayload) {
  TTempDir dir;
  TBytes ps = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8};
  const TBytes payload = {0x01, 0xB8, 0x12, 0x34, 0x56, 0x78, 0xAA, 0xBB};
  // Stream E0, MPEG-2 flags 81 00, header data 00 00 (two bytes of stuffing-like padding).
  TBytes pes = {0x00, 0x00, 0x01, 0xE0, 0x00, static_cast<std::uint8_t>(5 + payload.size()),
                0x81, 0x00, 0x02, 0x00, 0x00};
  pes.insert(pes.end(), payload.begin(), payload.end());
  for (int i = 0; i < 4; ++i) {
    ps.insert(ps.end(), pes.begin(), pes.end());
    ps.insert(ps.end(),
              {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8});
  }
  ps.insert(ps.end(), {0x00, 0x00, 0x01, 0xB9});
  const std::string path = dir.Write("pes.mpg", ps);
  ASSERT_EQ(Detected(path), TContainer::ProgramStream);
  TBytes expected;
  for (int i = 0; i < 4; ++i) expected.insert(expected.end(), payload.begin(), payload.end());
  EXPECT_TRUE(PayloadOf(path, TContainer::ProgramStream).Bytes == expected);
}
