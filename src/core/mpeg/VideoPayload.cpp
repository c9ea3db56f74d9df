#include "core/mpeg/VideoPayload.h"

#include <algorithm>
#include <vector>

#include "core/mpeg/ProgramMap.h"
#include "core/mpeg/ProgramStream.h"
#include "core/mpeg/TransportStream.h"

namespace morlint {

namespace {

// Where the container is looked for.
constexpr std::size_t DetectWindow = 64 * 1024;

// A file that is its own elementary stream: each buffer is one run.
class TBarePayload : public TVideoPayload {
 public:
  explicit TBarePayload(TReadFile& file) : mFile(file) {}
  bool Next(TPayloadRun& run) override {
    if (mFile.AtEnd()) {
      run.Size = 0;
      return false;
    }
    run.Data = mFile.Data();
    run.Size = mFile.Available();
    run.Offset = mFile.Position();
    mFile.Skip(run.Size);
    return true;
  }
  void Seek(std::uint64_t offset) override { mFile.Seek(offset); }

 private:
  TReadFile& mFile;
};

}  // namespace

bool TPacketPayload::Next(TPayloadRun& run) {
  for (;;) {
    if (!mRest.Empty()) {
      if (mFile.AtEnd()) break;
      const bool video = mRest.Skip == 0;
      std::uint64_t& left = video ? mRest.Video : mRest.Skip;
      const std::size_t take =
          static_cast<std::size_t>(std::min<std::uint64_t>(left, mFile.Available()));
      if (video) {
        run.Data = mFile.Data();
        run.Size = take;
        run.Offset = mFile.Position();
      }
      mFile.Skip(take);
      left -= take;
      if (video) return true;
      continue;
    }
    if (!mSynced && !FindFooting()) break;
    mSynced = true;
    const std::uint64_t at = mFile.Position();
    if (!ReadHeader()) {
      if (mFile.AtEnd()) break;
      // No header: look again from the byte after where it should have begun.
      mSynced = false;
      mRest = {};
      mFile.Seek(at + 1);
    }
  }
  run.Size = 0;
  return false;
}

std::size_t TPacketPayload::NextRuns(TPayloadRun* runs, std::size_t room) {
  if (room == 0 || !Next(runs[0])) return 0;
  std::size_t count = 1;
  // Reading on would move the bytes of the runs before: the others come from
  // the packets that the read buffer holds whole.
  while (count < room && mRest.Empty() && ReadHeaderInPlace()) {
    if (mRest.Skip > mFile.Available()) break;
    mFile.Skip(static_cast<std::size_t>(mRest.Skip));
    mRest.Skip = 0;
    const std::size_t take =
        static_cast<std::size_t>(std::min<std::uint64_t>(mRest.Video, mFile.Available()));
    if (take == 0) continue;
    runs[count++] = {mFile.Data(), take, mFile.Position()};
    mFile.Skip(take);
    mRest.Video -= take;
  }
  return count;
}

TPayloadRun TPacketPayload::PassOverVideo(std::size_t clear) {
  if (!mSynced || !mRest.Empty() || mFile.Available() == 0) return {};
  return PassOverPackets(std::min(clear, mFile.Available()));
}

void TPacketPayload::Seek(std::uint64_t offset) {
  mFile.Seek(offset);
  mSynced = false;
  mRest = {};
}

TLookAhead LookAhead(TReadFile& file, std::size_t count, std::vector<std::uint8_t>& copy) {
  if (!file.AtEnd() && file.Available() >= count) return {file.Data(), file.Available()};
  copy.resize(count);
  copy.resize(file.PeekAt(file.Position(), copy.data(), copy.size()));
  return {copy.data(), copy.size()};
}

TContainer DetectContainer(TReadFile& file) {
  // The file's first buffer holds what is needed; it is read anyway.
  std::vector<std::uint8_t> copy;
  file.Seek(0);
  const TLookAhead ahead = LookAhead(file, DetectWindow + 4 * M2tsPacketSize, copy);
  const std::uint8_t* head = ahead.Data;
  const std::size_t size = ahead.Size;
  // A transport stream has its sync bytes from the first packet on.
  for (const std::size_t packet : {TsPacketSize, M2tsPacketSize}) {
    // Only a sync in the first packet counts, with the syncs that confirm it.
    const std::size_t at = FindTsSync(head, std::min(size, 5 * packet), packet);
    if (at != NoSync && at < packet)
      return packet == TsPacketSize ? TContainer::TransportStream188
                                    : TContainer::TransportStream192;
  }
  // A pack whose start code lies in the window.
  if (FindPack(head, size, 0, DetectWindow - 3) != NoPack) return TContainer::ProgramStream;
  return TContainer::Bare;
}

std::unique_ptr<TVideoPayload> OpenVideoPayload(TReadFile& file, TContainer container) {
  switch (container) {
    case TContainer::ProgramStream:
      return std::make_unique<TProgramStreamPayload>(file);
    case TContainer::TransportStream188:
    case TContainer::TransportStream192: {
      // A part cut from the middle of a stream begins with packets before its
      // first PAT and PMT: the video PID is taken from those tables, and the
      // part read from its start with it.
      const std::size_t packetSize = PacketSizeOf(container);
      const TProgramMap map = ReadProgramMap(file, packetSize);
      auto payload = std::make_unique<TTransportStreamPayload>(file, packetSize);
      if (map.Video().Pid >= 0) payload->KnowTables(map.PmtPid, map.Video());
      return payload;
    }
    case TContainer::Bare:
      break;
  }
  return std::make_unique<TBarePayload>(file);
}

}  // namespace morlint
