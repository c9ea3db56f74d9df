#pragma once
// Which bytes of a stretch of a part belong to its video elementary stream:
// what an overlap's proof counts, since pack and PES headers, padding, null
// packets and audio repeat alike in any two films.

#include <cstdint>
#include <vector>

#include "core/io/FileIO.h"

namespace morlint {

class TVideoStretch {
 public:
  // Reads the video payload of [from, to) of `file` once (and the part's first
  // 64 KiB, which tell its container, and in a transport stream the tables of
  // its head). A stretch beginning inside a packet counts from the next packet
  // start; in a bare stream every byte is video.
  // TError passes on.
  TVideoStretch(const TOpenFile& file, std::uint64_t from, std::uint64_t to);

  // The video bytes in [from, to), as far as the stretch read reaches.
  std::uint64_t Count(std::uint64_t from, std::uint64_t to) const;

 private:
  void Add(std::uint64_t begin, std::uint64_t end);
  // Runs of video bytes in file order, and the video bytes before each.
  std::vector<std::uint64_t> mBegins, mEnds, mBefore;
};

}  // namespace morlint
