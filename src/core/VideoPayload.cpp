/*
 * Decides from the start of a file whether it is a transport stream with 188- or 192-byte packets,
 * a program stream or a bare elementary stream. It then builds the reader that hands out the video
 * bytes as runs, each with its file position. TPacketRest::Step lets the packet readers hand out
 * one packet's bytes to skip and then its video bytes, one buffer at a time.
 */
#include "core/VideoPayload.h"

#include <algorithm>
#include <vector>

#include "core/ProgramStream.h"
#include "core/TransportStream.h"

namespace morlint {

namespace {

// Where the container is looked for.
constexpr std::size_t DetectWindow = 64 * 1024;

// A file that is its own elementary stream: each buffer is one run.
class TBarePayload : public TVideoPayload {
 public:
  explicit TBarePayload(TReadFile& file) : mFile(file) {}
  TPayloadRun Next() override {
    if (mFile.AtEnd()) return {};
    const TPayloadRun run{mFile.Data(), mFile.Available(), mFile.Position()};
    mFile.Skip(run.Size);
    return run;
  }
  void Seek(std::uint64_t offset) override { mFile.Seek(offset); }

 private:
  TReadFile& mFile;
};

}  // namespace

bool TPacketRest::Step(TReadFile& file, TPayloadRun& run, bool& ended) {
  ended = file.AtEnd();
  if (ended) return false;
  // Skip bytes come before video bytes, and a run never crosses the buffer's end. Example: Skip 5,
  // Video 170 and 3 bytes available give a run of 3 to skip, leave Skip at 2 and return false.
  const bool video = Skip == 0;
  std::uint64_t& left = video ? Video : Skip;
  const std::size_t take =
      static_cast<std::size_t>(std::min<std::uint64_t>(left, file.Available()));
  run = {file.Data(), take, file.Position()};
  file.Skip(take);
  left -= take;
  return video;
}

TContainer DetectContainer(TReadFile& file) {
  // The file's first buffer holds what is needed; it is read anyway.
  constexpr std::size_t Needed = DetectWindow + 4 * 192;
  std::vector<std::uint8_t> copy;
  file.Seek(0);
  const std::uint8_t* head = nullptr;
  std::size_t size = 0;
  if (!file.AtEnd() && file.Available() >= Needed) {
    head = file.Data();
    size = file.Available();
  } else {
    copy.resize(Needed);
    copy.resize(file.PeekAt(0, copy.data(), copy.size()));
    head = copy.data();
    size = copy.size();
  }
  // A transport stream has its sync bytes from the first packet on.
  for (const std::size_t packet : {TsPacketSize, std::size_t{192}}) {
    const std::size_t at = FindTsSync(head, size, packet);
    // Only a sync byte within the first packet counts, and 188 is tried before 192.
    if (at != NoSync && at < packet)
      return packet == TsPacketSize ? TContainer::TransportStream188
                                    : TContainer::TransportStream192;
  }
  for (std::size_t at = 0; at + 4 <= std::min(size, DetectWindow); ++at)
    if (head[at] == 0 && head[at + 1] == 0 && head[at + 2] == 1 && head[at + 3] == PackStartCode &&
        LooksLikeProgramStream(head, size, at))
      return TContainer::ProgramStream;
  // The file is left at position 0, whichever container is chosen.
  return TContainer::Bare;
}

std::unique_ptr<TVideoPayload> OpenVideoPayload(TReadFile& file, TContainer container) {
  switch (container) {
    case TContainer::ProgramStream:
      return std::make_unique<TProgramStreamPayload>(file);
    case TContainer::TransportStream188:
      return std::make_unique<TTransportStreamPayload>(file, TsPacketSize);
    case TContainer::TransportStream192:
      return std::make_unique<TTransportStreamPayload>(file, 192);
    case TContainer::Bare:
      break;
  }
  return std::make_unique<TBarePayload>(file);
}

}  // namespace morlint
