#include "core/mpeg/ProgramStream.h"

#include <algorithm>
#include <array>

namespace morlint {

std::optional<std::size_t> ProgramStreamHeaderLength(const std::uint8_t* data, std::size_t size) {
  if (size < 4 || !IsStartCode(data)) return std::nullopt;
  const std::uint8_t code = data[3];
  if (code == ProgramEndCode) return 4;
  if (code == PackStartCode) {
    if (size < 5) return std::nullopt;
    if ((data[4] & 0xC0) == 0x40) {  // MPEG-2: 14 bytes and up to 7 of stuffing
      if (size < 14) return std::nullopt;
      return 14 + (data[13] & 0x07);
    }
    if ((data[4] & 0xF0) == 0x20) return 12;  // MPEG-1
    return std::nullopt;
  }
  if (code < SystemHeaderCode || size < 6) return std::nullopt;
  const std::size_t length = std::size_t{data[4]} << 8 | data[5];
  return 6 + length;
}

std::optional<std::uint64_t> PackClock(const std::uint8_t* data, std::size_t size) {
  if (size < 12 || !IsStartCode(data) || data[3] != PackStartCode) return std::nullopt;
  const auto b = [&](int i) { return std::uint64_t{data[i]}; };
  if ((data[4] & 0xC0) == 0x40) {
    if (size < 14) return std::nullopt;
    return (b(4) >> 3 & 7) << 30 | (b(4) & 3) << 28 | b(5) << 20 | (b(6) >> 3 & 0x1F) << 15 |
           (b(6) & 3) << 13 | b(7) << 5 | (b(8) >> 3 & 0x1F);
  }
  if ((data[4] & 0xF0) != 0x20) return std::nullopt;
  return (b(4) >> 1 & 7) << 30 | b(5) << 22 | (b(6) >> 1) << 15 | b(7) << 7 | b(8) >> 1;
}

std::optional<TPackHeader> ReadPackHeader(const std::uint8_t* data, std::size_t size) {
  const std::optional<std::uint64_t> base = PackClock(data, size);
  if (!base) return std::nullopt;
  TPackHeader header;
  if ((data[4] & 0xC0) == 0x40) {
    header.Extended = true;
    header.Clock = *base * PcrPerTick + ((std::uint64_t{data[8]} & 0x03) << 7 | data[9] >> 1);
    header.MuxRate = std::uint32_t{data[10]} << 14 | std::uint32_t{data[11]} << 6 | data[12] >> 2;
  } else {
    header.Clock = *base * PcrPerTick;
    header.MuxRate =
        (std::uint32_t{data[9]} & 0x7F) << 15 | std::uint32_t{data[10]} << 7 | data[11] >> 1;
  }
  return header;
}

std::optional<std::size_t> NextProgramStreamHeader(const std::uint8_t* data, std::size_t size,
                                                   std::size_t at) {
  while (at + 3 <= size && !IsStartCode(data + at)) {
    if (data[at] != 0) return std::nullopt;
    ++at;
  }
  if (at + 3 > size) return at <= size ? std::optional<std::size_t>(size) : std::nullopt;
  return at;
}

bool LooksLikeProgramStream(const std::uint8_t* data, std::size_t size, std::size_t at,
                            int headers) {
  if (at + 4 > size || !IsStartCode(data + at) || data[at + 3] != PackStartCode) return false;
  for (int seen = -1; seen < headers; ++seen) {
    const std::optional<std::size_t> length = ProgramStreamHeaderLength(data + at, size - at);
    if (!length) return false;
    at += *length;
    if (at + 4 > size) return seen + 1 >= 1;  // the bytes end: what was there fits
    if (!IsStartCode(data + at)) return false;
  }
  return true;
}

std::size_t FindPack(const std::uint8_t* data, std::size_t size, std::size_t from,
                     std::size_t before) {
  for (std::size_t at = from; at < before && at + 4 <= size; ++at)
    if (IsStartCodeOf(data + at, size - at, PackStartCode) &&
        LooksLikeProgramStream(data, size, at))
      return at;
  return NoPack;
}

bool TProgramStreamPayload::Read(std::uint8_t* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (!mFile.ReadByte(out[i])) return false;
  return true;
}

bool TProgramStreamPayload::FindFooting() {
  // 00 00 01 BA, looked for over the buffer; the zeros before a buffer's end
  // are carried into the next.
  int zeros = 0;
  bool afterPrefix = false;
  while (!mFile.AtEnd()) {
    const std::uint8_t* data = mFile.Data();
    const std::size_t size = mFile.Available();
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint8_t b = data[i];
      if (afterPrefix && b == PackStartCode) {
        mFile.Seek(mFile.Position() + i - 3);
        return true;
      }
      afterPrefix = zeros >= 2 && b == 1;
      zeros = b == 0 ? zeros + 1 : 0;
    }
    mFile.Skip(size);
  }
  return false;
}

// A header is read in the buffer only when the buffer holds this many bytes
// from its start on (the longest fixed part, a PES header's first nine
// bytes, and its header length's worth).
constexpr std::size_t HeaderRoom = 24;

bool TProgramStreamPayload::ReadHeader() { return ReadHeaderInBuffer() || ReadHeaderByBytes(); }

bool TProgramStreamPayload::ReadHeaderInPlace() {
  return mFile.Available() >= HeaderRoom && ReadHeaderInBuffer();
}

bool TProgramStreamPayload::ReadHeaderByBytes() {
  std::array<std::uint8_t, 14> head{};
  if (!Read(head.data(), 4) || !IsStartCode(head.data())) return false;
  const std::uint8_t code = head[3];
  if (code == ProgramEndCode) return true;
  if (code == PackStartCode) {
    if (!Read(head.data() + 4, 1)) return false;
    const bool mpeg2 = (head[4] & 0xC0) == 0x40;
    if (!mpeg2 && (head[4] & 0xF0) != 0x20) return false;
    if (!Read(head.data() + 5, mpeg2 ? 9 : 7)) return false;
    mRest.Skip = mpeg2 ? head[13] & 0x07 : 0;
    return true;
  }
  if (code < SystemHeaderCode || !Read(head.data() + 4, 2)) return false;
  const std::size_t length = std::size_t{head[4]} << 8 | head[5];
  if (code >= FirstVideoStream && code <= LastVideoStream) return ReadVideoPesHeader(length);
  mRest.Skip = length;
  return true;
}

// The PES header of a video packet of `length` bytes after its length field:
// MPEG-2 ('10' flags and a header length) or MPEG-1 (stuffing, buffer size,
// time stamps). What follows it is the elementary stream.
bool TProgramStreamPayload::ReadVideoPesHeader(std::size_t length) {
  std::uint8_t b = 0;
  if (length == 0 || !Read(&b, 1)) return false;
  std::size_t used = 1;
  if ((b & 0xC0) == 0x80) {
    std::array<std::uint8_t, 2> flags{};
    if (!Read(flags.data(), 2)) return false;
    used = 3 + flags[1];
    if (used > length) return false;
    mRest.Skip = flags[1];
    mRest.Video = length - used;
    return true;
  }
  for (int stuffing = 0; b == 0xFF && stuffing < 16; ++stuffing, ++used)
    if (!Read(&b, 1)) return false;
  if ((b & 0xC0) == 0x40) {  // buffer scale and size
    std::array<std::uint8_t, 2> buffer{};
    if (!Read(buffer.data(), 2)) return false;
    b = buffer[1];
    used += 2;
  }
  std::size_t stamps = 0;
  if ((b & 0xF0) == 0x20)
    stamps = 4;
  else if ((b & 0xF0) == 0x30)
    stamps = 9;
  else if (b != 0x0F)
    return false;
  used += stamps;
  if (used > length) return false;
  mRest.Skip = stamps;
  mRest.Video = length - used;
  return true;
}

// The common headers, read in place when the buffer holds them whole: most
// of the time spent between two runs of video would go to byte-wise reads. A
// pack header, and a packet of another stream, that the buffer holds whole are
// passed over here, so a pack costs one call. True when a header was read.
bool TProgramStreamPayload::ReadHeaderInBuffer() {
  bool read = false;
  while (!mFile.AtEnd() && mFile.Available() >= HeaderRoom) {
    const std::uint8_t* d = mFile.Data();
    if (!IsStartCode(d)) return read;
    const std::uint8_t code = d[3];
    if (code == PackStartCode && (d[4] & 0xC0) == 0x40) {
      const std::size_t stuffing = d[13] & 0x07;
      if (mFile.Available() < 14 + stuffing + HeaderRoom) {
        mFile.Skip(14);
        mRest.Skip = stuffing;
        return true;
      }
      mFile.Skip(14 + stuffing);
      read = true;
      continue;
    }
    if (code < SystemHeaderCode) return read;
    const std::size_t length = std::size_t{d[4]} << 8 | d[5];
    if (code < FirstVideoStream || code > LastVideoStream) {
      if (mFile.Available() < 6 + length + HeaderRoom) {
        mFile.Skip(6);
        mRest.Skip = length;
        return true;
      }
      mFile.Skip(6 + length);
      read = true;
      continue;
    }
    if ((d[6] & 0xC0) != 0x80 || 3 + std::size_t{d[8]} > length) return read;
    const std::size_t fields = d[8];
    const bool inBuffer = mFile.Available() >= 9 + fields;
    mFile.Skip(inBuffer ? 9 + fields : 9);
    mRest.Skip = inBuffer ? 0 : fields;
    mRest.Video = length - 3 - fields;
    return true;
  }
  return read;
}

}  // namespace morlint
