#include "support/ProgramStream.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "core/mpeg/Timecode.h"
#include "support/SyntheticStream.h"

namespace morlint {

namespace {

constexpr int PicturesPerSecond = 25;

class TRandom {
 public:
  std::uint64_t Next() {
    mState ^= mState << 13;
    mState ^= mState >> 7;
    mState ^= mState << 17;
    return mState;
  }

 private:
  std::uint64_t mState = 0x9E3779B97F4A7C15ull;
};

// Makes the video elementary stream picture by picture and packs it.
class TPackMaker {
 public:
  explicit TPackMaker(const TProgramStreamOptions& options) : mOptions(options) {
    if (options.PackSize < 64 || options.PackSize > 65535)
      throw std::invalid_argument("pack size out of range");
    mPack.resize(options.PackSize);
  }

  // The next pack, which begins at stream offset `at`.
  const std::vector<std::uint8_t>& Next(std::uint64_t at) {
    mAt = at;
    // pack header (14 bytes) and a video PES header with a time stamp (14 bytes)
    static const std::uint8_t head[] = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01,
                                        0x01, 0x89, 0xC3, 0xF8, 0x00, 0x00, 0x01, 0xE0, 0x00, 0x00,
                                        0x81, 0x80, 0x05, 0x21, 0x00, 0x01, 0x00, 0x01};
    std::memcpy(mPack.data(), head, sizeof head);
    const std::size_t pesLength = mPack.size() - 14 - 6;  // bytes after the PES length field
    mPack[18] = static_cast<std::uint8_t>(pesLength >> 8);
    mPack[19] = static_cast<std::uint8_t>(pesLength);
    std::size_t filled = sizeof head;
    while (filled < mPack.size()) {
      if (mVideoAt == mVideo.size()) {
        mVideo.clear();
        mVideoAt = 0;
        NextPicture();
      }
      const std::size_t n = std::min(mPack.size() - filled, mVideo.size() - mVideoAt);
      std::memcpy(mPack.data() + filled, mVideo.data() + mVideoAt, n);
      filled += n;
      mVideoAt += n;
    }
    return mPack;
  }

  const TProgramStreamFacts& Facts() const { return mFacts; }

 private:
  void StartCode(std::uint8_t value) {
    // Byte by byte: GCC 12 takes an insert into the emptied buffer for an
    // overflow (-Wstringop-overflow, GCC bug 106199).
    const std::uint8_t code[] = {0x00, 0x00, 0x01, value};
    for (const std::uint8_t byte : code) mVideo.push_back(byte);
  }

  void Payload(std::size_t count) {
    const std::size_t from = mVideo.size();
    mVideo.resize(from + count);
    for (std::size_t i = from; i < mVideo.size(); i += 8) {
      const std::uint64_t r = mRandom.Next();
      std::memcpy(mVideo.data() + i, &r, std::min<std::size_t>(8, mVideo.size() - i));
    }
    // Breaks every accidental 00 00 01, also one begun by the bytes before.
    for (std::size_t i = std::max<std::size_t>(from, 2); i < mVideo.size(); ++i)
      if (mVideo[i] == 1 && mVideo[i - 1] == 0 && mVideo[i - 2] == 0) mVideo[i] = 2;
  }

  void NextPicture() {
    if (mPicture == 0 || mAt - mLastGopAt >= mOptions.GopSpacing) {
      mLastGopAt = mAt;
      StartCode(0xB3);
      Payload(8);
      const bool gop =
          mOptions.GopsOnlyInLast == 0 || mAt + mOptions.GopsOnlyInLast > mOptions.Size;
      if (gop) {
        const int p = mPicture;
        const std::string timecode =
            FormatTimecode({p / (PicturesPerSecond * 3600) % 24, p / (PicturesPerSecond * 60) % 60,
                            p / PicturesPerSecond % 60, p % PicturesPerSecond, false});
        const auto header = GopHeaderBytes(timecode);
        mVideo.insert(mVideo.end(), header.begin(), header.end());
        ++mFacts.GopHeaders;
        mFacts.LastTimecode = timecode;
      }
    }
    StartCode(0x00);
    Payload(4);
    for (int slice = 1; slice <= 36; ++slice) {
      StartCode(static_cast<std::uint8_t>(slice));
      Payload(300 + mRandom.Next() % 40);
    }
    ++mPicture;
  }

  const TProgramStreamOptions mOptions;
  TRandom mRandom;
  std::vector<std::uint8_t> mPack;
  std::vector<std::uint8_t> mVideo;  // elementary stream bytes waiting for packs
  std::size_t mVideoAt = 0;
  std::uint64_t mAt = 0;         // stream offset of the pack being filled
  std::uint64_t mLastGopAt = 0;  // of the pack that began the last GOP
  int mPicture = 0;
  TProgramStreamFacts mFacts;
};

// One output file that takes the stream bytes of [begin, end).
class TPartFile {
 public:
  TPartFile(const std::string& path, std::uint64_t begin, std::uint64_t end)
      : mPath(path), mBegin(begin), mEnd(end), mOut(path, std::ios::binary | std::ios::trunc) {
    if (!mOut) throw std::runtime_error("cannot create " + path);
  }
  void Take(const std::uint8_t* data, std::uint64_t at, std::uint64_t count) {
    const std::uint64_t from = std::max(at, mBegin), to = std::min(at + count, mEnd);
    if (from < to)
      mOut.write(reinterpret_cast<const char*>(data + (from - at)),
                 static_cast<std::streamsize>(to - from));
  }
  void Close() {
    mOut.close();
    if (!mOut) throw std::runtime_error("cannot write " + mPath);
  }

 private:
  std::string mPath;
  std::uint64_t mBegin, mEnd;
  std::ofstream mOut;
};

TProgramStreamFacts WriteInto(const TProgramStreamOptions& options, std::vector<TPartFile>& parts) {
  TPackMaker maker(options);
  for (std::uint64_t at = 0; at < options.Size; at += options.PackSize) {
    const std::vector<std::uint8_t>& pack = maker.Next(at);
    const std::uint64_t count = std::min<std::uint64_t>(pack.size(), options.Size - at);
    for (TPartFile& part : parts) part.Take(pack.data(), at, count);
  }
  for (TPartFile& part : parts) part.Close();
  return maker.Facts();
}

}  // namespace

TProgramStreamFacts WriteProgramStream(const TProgramStreamOptions& options,
                                       const std::string& path) {
  std::vector<TPartFile> parts;
  parts.emplace_back(path, 0, options.Size);
  return WriteInto(options, parts);
}

TProgramStreamFacts WriteOverlappingParts(const TProgramStreamOptions& options,
                                          const std::string& a, std::uint64_t aEnd,
                                          const std::string& b, std::uint64_t bBegin) {
  std::vector<TPartFile> parts;
  parts.emplace_back(a, 0, aEnd);
  parts.emplace_back(b, bBegin, options.Size);
  return WriteInto(options, parts);
}

}  // namespace morlint
