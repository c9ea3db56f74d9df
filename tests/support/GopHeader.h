#pragma once

#include <cstdint>
#include <string>

namespace morlint {

// A GOP header as the tests lay it out or find it.
struct TGopHeader {
  std::uint64_t Offset;  // of the start code's first byte; the GOP position is Offset + 8
  std::string Timecode;  // "hh:mm:ss.pp"
};

}  // namespace morlint
