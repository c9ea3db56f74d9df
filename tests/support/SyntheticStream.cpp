#include "support/SyntheticStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

namespace morlint {

namespace {
int Field(const std::string& text, std::size_t at) { return std::stoi(text.substr(at, 2)); }
}  // namespace

std::array<std::uint8_t, 8> GopHeaderBytes(const std::string& timecode) {
  const std::uint32_t h = Field(timecode, 0), m = Field(timecode, 3), s = Field(timecode, 6),
                      p = Field(timecode, 9);
  // drop 1, hours 5, minutes 6, marker 1, seconds 6, pictures 6, closed 1, broken 1
  const std::uint32_t bits = h << 26 | m << 20 | 1u << 19 | s << 13 | p << 7 | 1u << 6;
  return {0x00,
          0x00,
          0x01,
          0xB8,
          static_cast<std::uint8_t>(bits >> 24),
          static_cast<std::uint8_t>(bits >> 16),
          static_cast<std::uint8_t>(bits >> 8),
          static_cast<std::uint8_t>(bits)};
}

std::vector<std::uint8_t> MakeGopStream(std::size_t size, const std::vector<TGopHeader>& gops,
                                        unsigned seed) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<std::uint8_t>(1 + (i * 131 + seed * 977 + (i >> 11)) % 255);
  for (const TGopHeader& gop : gops) {
    const auto header = GopHeaderBytes(gop.Timecode);
    for (std::size_t k = 0; k < header.size() && gop.Offset + k < size; ++k)
      bytes[gop.Offset + k] = header[k];
  }
  return bytes;
}

void MatchOverlap(std::vector<std::uint8_t>& a, std::uint64_t aFrom,
                  const std::vector<std::uint8_t>& b, std::uint64_t bFrom) {
  for (std::uint64_t k = 0; aFrom + k < a.size() && bFrom + k < b.size(); ++k)
    a[aFrom + k] = b[bFrom + k];
}

std::vector<std::uint8_t> MakeHeadersOnlyPart(std::size_t count, const std::string& timecode,
                                              const std::string& last) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(8 * (count + 1) + 4096);
  const auto header = GopHeaderBytes(timecode);
  for (std::size_t i = 0; i < count; ++i) bytes.insert(bytes.end(), header.begin(), header.end());
  const auto end = MakeGopStream(8 + 4096, {{0, last}}, 5);
  bytes.insert(bytes.end(), end.begin(), end.end());
  return bytes;
}

void WriteSparseGopFile(const std::string& path, std::uint64_t size,
                        const std::vector<TGopHeader>& gops) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
  for (const TGopHeader& gop : gops) {
    std::vector<std::uint8_t> piece = MakeGopStream(64, {{0, gop.Timecode}});
    if (gop.Offset + piece.size() > size) piece.resize(size - gop.Offset);
    ok = ok && ::pwrite(fd, piece.data(), piece.size(), static_cast<off_t>(gop.Offset)) ==
                   static_cast<ssize_t>(piece.size());
  }
  ok = ::close(fd) == 0 && ok;
  if (!ok) throw std::runtime_error("cannot write " + path);
}

}  // namespace morlint
