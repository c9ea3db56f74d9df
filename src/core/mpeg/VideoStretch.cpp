#include "core/mpeg/VideoStretch.h"

#include <algorithm>

#include "core/mpeg/VideoPayload.h"

namespace morlint {

TVideoStretch::TVideoStretch(const TOpenFile& file, std::uint64_t from, std::uint64_t to) {
  if (from >= to) return;
  TReadFile reader(file);
  const std::unique_ptr<TVideoPayload> payload = OpenVideoPayload(reader, DetectContainer(reader));
  payload->Seek(from);
  TPayloadRun run;
  while (payload->Next(run) && run.Offset < to)
    Add(std::max(run.Offset, from), std::min<std::uint64_t>(run.Offset + run.Size, to));
}

void TVideoStretch::Add(std::uint64_t begin, std::uint64_t end) {
  if (begin >= end) return;
  const std::uint64_t before =
      mBegins.empty() ? 0 : mBefore.back() + (mEnds.back() - mBegins.back());
  if (!mEnds.empty() && mEnds.back() == begin) {
    mEnds.back() = end;
    return;
  }
  mBegins.push_back(begin);
  mEnds.push_back(end);
  mBefore.push_back(before);
}

std::uint64_t TVideoStretch::Count(std::uint64_t from, std::uint64_t to) const {
  // The video bytes before `offset` in the stretch.
  const auto upTo = [&](std::uint64_t offset) -> std::uint64_t {
    const auto after = std::upper_bound(mBegins.begin(), mBegins.end(), offset);
    if (after == mBegins.begin()) return 0;
    const std::size_t k = static_cast<std::size_t>(after - mBegins.begin()) - 1;
    return mBefore[k] + (std::min(offset, mEnds[k]) - mBegins[k]);
  };
  return to > from ? upTo(to) - upTo(from) : 0;
}

}  // namespace morlint
