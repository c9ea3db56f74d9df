#pragma once
// The bytes of a part's video elementary stream, in order, each run with the
// file offset of its first byte. A program or transport stream gives the
// payload of its video packets only, so that a start code in a packet header
// or in audio is never taken for one of the video, and one split by a packet
// header is found whole. Any other file is its own elementary stream.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/io/FileIO.h"

namespace morlint {

// A run of video bytes inside the file's read buffer, valid until the next call.
struct TPayloadRun {
  const std::uint8_t* Data = nullptr;
  std::size_t Size = 0;  // 0 at the end of the file
  std::uint64_t Offset = 0;
};

enum class TContainer { Bare, ProgramStream, TransportStream188, TransportStream192 };

class TVideoPayload {
 public:
  virtual ~TVideoPayload() = default;
  // Sets `run` to the next run; false (and Size 0) at the end of the file.
  // The run is written in place: returned whole, it was read back before the
  // stores that made it had landed, once for every packet.
  virtual bool Next(TPayloadRun& run) = 0;
  // Up to `room` next runs (at least one, but 0 at the end of the file), all
  // from the read buffer as it is: valid together until the next call. A
  // scan takes a buffer's packets at a time, not one call each.
  virtual std::size_t NextRuns(TPayloadRun* runs, std::size_t room) {
    return room > 0 && Next(runs[0]) ? 1 : 0;
  }
  // Continues from `offset`, which may lie inside a packet: the parse finds its
  // footing at the next pack or packet start.
  virtual void Seek(std::uint64_t offset) = 0;
  // Passes over, without handing them out, packets of the read buffer that
  // only go on with the video, as a scan that knows their video bytes hold
  // no GOP start code: from a packet start on, none reaching `clear` bytes
  // past the read position, and each ending in a byte that no start code
  // goes on from (neither 00 nor 01). Returns the last video run passed
  // over; Size 0 when none was.
  virtual TPayloadRun PassOverVideo(std::size_t clear) {
    static_cast<void>(clear);
    return {};
  }
};

// What is left of the packet being read: bytes to pass over, then video bytes.
struct TPacketRest {
  std::uint64_t Skip = 0;
  std::uint64_t Video = 0;
  bool Empty() const { return Skip == 0 && Video == 0; }
};

// The loop both containers share: find footing, read a header (which says
// what of the packet to pass over and what is video), hand out the video
// from the read buffer, and after a header that is none look again one byte on.
class TPacketPayload : public TVideoPayload {
 public:
  explicit TPacketPayload(TReadFile& file) : mFile(file) {}
  bool Next(TPayloadRun& run) override;
  std::size_t NextRuns(TPayloadRun* runs, std::size_t room) override;
  void Seek(std::uint64_t offset) override;
  TPayloadRun PassOverVideo(std::size_t clear) override;

 protected:
  // PassOverVideo at a packet start, `clear` no more than the buffer holds.
  virtual TPayloadRun PassOverPackets(std::size_t clear) {
    static_cast<void>(clear);
    return {};
  }
  // Moves to the next pack or packet start; false at the end of the file.
  virtual bool FindFooting() = 0;
  // Reads the header at the current position and sets mRest; false when it is none.
  virtual bool ReadHeader() = 0;
  // The same from the read buffer alone, never reading on; false, with
  // nothing read, when the header is not there whole (or is none).
  virtual bool ReadHeaderInPlace() { return false; }

  TReadFile& mFile;
  TPacketRest mRest;

 private:
  bool mSynced = false;
};

// At least `count` bytes from the read position, in place when the read
// buffer holds them (so nothing is read twice), else read into `copy`;
// fewer at the end of the file.
struct TLookAhead {
  const std::uint8_t* Data = nullptr;
  std::size_t Size = 0;
};
TLookAhead LookAhead(TReadFile& file, std::size_t count, std::vector<std::uint8_t>& copy);

// The payload's runs read as one sequence of bytes, with the read position
// as a file offset: the scanner's view of a part.
class TPayloadCursor {
 public:
  explicit TPayloadCursor(TVideoPayload& payload) : mPayload(payload) {}

  // True when no byte is left; takes the next run when this one is used up.
  bool AtEnd() { return mCur == mRun.Size && !Fetch(); }
  const std::uint8_t* Data() const { return mRun.Data + mCur; }
  std::size_t Available() const { return mRun.Size - mCur; }
  void Skip(std::size_t count) { mCur += count; }
  // The file offset of the next byte, or of the end of the last run.
  std::uint64_t Position() const { return mRun.Offset + mCur; }
  bool ReadByte(std::uint8_t& b) {
    if (AtEnd()) return false;
    b = mRun.Data[mCur++];
    return true;
  }
  // Runs are taken from the payload one at a time, so that the packets after
  // each can be passed over (PassOver) rather than handed out.
  void TakeSingly() { mRoom = 1; }
  // True when the runs taken are used up, so that the payload's position is the cursor's.
  bool Drained() const { return mCur == mRun.Size && mNextRun + 1 >= mRunCount; }
  // TVideoPayload::PassOverVideo, once Drained(); the cursor then stands at the
  // end of the last run passed over, which it returns (Size 0: none was).
  TPayloadRun PassOver(std::size_t clear) {
    const TPayloadRun last = mPayload.PassOverVideo(clear);
    if (last.Size == 0) return last;
    mRuns[0] = mRun = last;
    mCur = last.Size;
    mRunCount = 1;
    mNextRun = 0;
    return last;
  }
  void Seek(std::uint64_t offset) {
    mPayload.Seek(offset);
    mRun = {nullptr, 0, offset};
    mCur = 0;
    mRunCount = mNextRun = 0;
  }

 private:
  bool Fetch() {
    const std::uint64_t end = Position();
    mCur = 0;
    if (++mNextRun < mRunCount) {
      mRun = mRuns[mNextRun];
      return true;
    }
    mNextRun = 0;
    mRunCount = mPayload.NextRuns(mRuns.data(), mRoom);
    if (mRunCount > 0) {
      mRun = mRuns[0];
      return true;
    }
    mRun = {nullptr, 0, end};
    return false;
  }

  TVideoPayload& mPayload;
  TPayloadRun mRun;
  std::size_t mCur = 0;
  std::array<TPayloadRun, 32> mRuns;  // mRun is a copy of mRuns[mNextRun]
  std::size_t mRunCount = 0;
  std::size_t mNextRun = 0;
  std::size_t mRoom = mRuns.size();  // runs taken at a time
};

// Looks at the first 64 KiB of the file: a program stream (MPEG-1 or -2 packs),
// a transport stream of 188- or 192-byte packets, or bare bytes.
TContainer DetectContainer(TReadFile& file);

// The video payload of `file` read as `container`; the file stays the caller's.
std::unique_ptr<TVideoPayload> OpenVideoPayload(TReadFile& file, TContainer container);

}  // namespace morlint
