#include "support/LayerChecks.h"

#include <fstream>
#include <memory>
#include <optional>

#include "core/commands/Commands.h"
#include "core/host/QuietHost.h"
#include "core/io/Error.h"
#include "core/io/FileIO.h"
#include "core/mpeg/ProgramStream.h"
#include "core/mpeg/StreamDemux.h"
#include "core/mpeg/TransportStream.h"
#include "core/mpeg/VideoPayload.h"
#include "core/seams/ContainerRun.h"

namespace morlint {

namespace {

// The survey reads the head, the tail and, for a part of one GOP header,
// everything again, and the clock's survey reads head and tail once more: a
// few passes and some buffers, however the bytes look.
constexpr std::uint64_t SurveyPasses = 8;
constexpr std::uint64_t WalkPasses = 2;
constexpr std::uint64_t SpareBuffers = 16;

void Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string TooMany(const char* what, std::uint64_t read, std::uint64_t passes, std::size_t size) {
  const std::uint64_t allowed = passes * size + SpareBuffers * TReadFile::DefaultBufferSize;
  if (read <= allowed) return {};
  return std::string(what) + ": " + std::to_string(read) + " bytes read, at most " +
         std::to_string(allowed);
}

std::string WalkPayload(const std::string& path, std::size_t size) {
  TReadFile file(path);
  const std::unique_ptr<TVideoPayload> payload = OpenVideoPayload(file, DetectContainer(file));
  TPayloadRun run;
  std::uint64_t end = 0;
  while (payload->Next(run)) {
    if (run.Size == 0 || run.Offset < end || run.Offset + run.Size > size)
      return "a payload run at " + std::to_string(run.Offset) + " of " + std::to_string(run.Size) +
             " bytes, after one that ended at " + std::to_string(end);
    end = run.Offset + run.Size;
  }
  return {};
}

void WalkProgramStream(const std::uint8_t* data, std::size_t size) {
  for (std::size_t from = 0; from < size;) {
    std::size_t at = FindPack(data, size, from);
    if (at == NoPack) return;
    (void)ReadPackHeader(data + at, size - at);
    (void)PackClock(data + at, size - at);
    for (;;) {
      const std::optional<std::size_t> length = ProgramStreamHeaderLength(data + at, size - at);
      if (!length || *length == 0 || *length > size - at) break;
      const std::optional<std::size_t> next = NextProgramStreamHeader(data, size, at + *length);
      if (!next || *next <= at) break;
      at = *next;
    }
    from = at + 1;
  }
}

void WalkTransportStream(const std::uint8_t* data, std::size_t size, std::size_t packetSize) {
  const std::size_t prefix = packetSize - TsPacketSize;
  for (std::size_t from = 0; from + packetSize <= size;) {
    const std::size_t sync = FindTsSync(data + from, size - from, packetSize);
    if (sync == NoSync) return;
    std::size_t at = from + sync;
    for (TTsPacket packet; at + packetSize <= size && ParseTsPacket(data + at + prefix, packet);
         at += packetSize) {
    }
    from = at + 1;
  }
}

}  // namespace

std::string CheckSurveyOfInput(const std::uint8_t* data, std::size_t size,
                               const std::string& folder) {
  const std::string path = folder + "/part";
  Write(path, data, size);
  TQuietHost host;
  std::uint64_t before = TReadFile::TotalBytesRead();
  (void)SurveyPart(path, host);
  std::string fault =
      TooMany("the survey", TReadFile::TotalBytesRead() - before, SurveyPasses, size);
  if (!fault.empty()) return fault;
  before = TReadFile::TotalBytesRead();
  try {
    fault = WalkPayload(path, size);
  } catch (const TError&) {
    // A read failure is an outcome, not a fault.
  }
  if (!fault.empty()) return fault;
  return TooMany("the payload walk", TReadFile::TotalBytesRead() - before, WalkPasses, size);
}

std::string CheckContainerLayerOfInput(const std::uint8_t* data, std::size_t size,
                                       const std::string& folder) {
  WalkProgramStream(data, size);
  WalkTransportStream(data, size, 188);
  WalkTransportStream(data, size, 192);
  for (const TContainer container :
       {TContainer::Bare, TContainer::ProgramStream, TContainer::TransportStream188,
        TContainer::TransportStream192})
    (void)DemuxStreams(data, size, 0, container);
  if (size < 2) return {};
  const std::size_t cut = 1 + data[0] * (size - 1) / 256;
  const std::string whole = folder + "/whole", a = folder + "/a", b = folder + "/b";
  Write(whole, data, size);
  Write(a, data, cut);
  Write(b, data + cut, size - cut);
  try {
    const TOpenFile wholeFile(whole), first(a), second(b);
    (void)CheckContainerRun(wholeFile, wholeFile, {cut, cut});
    (void)CheckContainerRun(first, second, {cut, 0});
  } catch (const TError&) {
    // A read failure is an outcome, not a fault of the rules.
  }
  return {};
}

}  // namespace morlint
