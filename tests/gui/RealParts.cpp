#include "RealParts.h"

#include <stdexcept>

#include "core/io/FileSize.h"
#include "support/MediaMaker.h"

namespace morlint {

std::vector<std::string> CutOverlappingParts(const std::string& source, const std::string& folder,
                                             int count) {
  const std::vector<TGopHeader> gops = ReadGopHeadersIndependently(source);
  const std::size_t n = gops.size();
  if (count < 1 || n < static_cast<std::size_t>(4 * count))
    throw std::runtime_error("too few GOPs in " + source);

  std::vector<std::string> parts;
  std::uint64_t begin = 0;
  for (int i = 0; i < count; ++i) {
    const bool last = i + 1 == count;
    // A part ends halfway into the GOP after its last header and the next part
    // begins shortly before the GOP header ahead of that one.
    const std::size_t lastGop =
        n * static_cast<std::size_t>(i + 1) / static_cast<std::size_t>(count);
    const std::uint64_t end =
        last ? FileSizeBytes(source) : (gops[lastGop].Offset + gops[lastGop + 1].Offset) / 2;
    const std::string part = folder + "/teil" + std::to_string(i + 1) + ".mpg";
    CopyRange(source, begin, end, part);
    parts.push_back(part);
    if (!last) begin = gops[lastGop - 1].Offset - 100;
  }
  return parts;
}

}  // namespace morlint
