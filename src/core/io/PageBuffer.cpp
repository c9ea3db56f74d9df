#include "core/io/PageBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace morlint {

namespace {

constexpr std::size_t PageSize = 4096;

std::size_t WholePages(std::size_t size) {
  return size < PageSize ? PageSize : (size + PageSize - 1) / PageSize * PageSize;
}

std::uint8_t* AllocatePages(std::size_t capacity) {
  auto* buffer = static_cast<std::uint8_t*>(std::aligned_alloc(PageSize, capacity));
  if (!buffer) throw std::bad_alloc();
  return buffer;
}

}  // namespace

void TFreePageBuffer::operator()(std::uint8_t* buffer) const {
  if (Lender)
    Lender->TakeBack(buffer, Capacity);
  else
    std::free(buffer);
}

TPageBuffer MakePageBuffer(std::size_t size) {
  const std::size_t capacity = WholePages(size);
  return TPageBuffer(AllocatePages(capacity), TFreePageBuffer{nullptr, capacity});
}

TReadBuffers::~TReadBuffers() {
  for (const TKept& kept : mKept) std::free(kept.Data);
}

TPageBuffer TReadBuffers::Lend(std::size_t size) {
  const std::size_t capacity = WholePages(size);
  {
    const std::lock_guard<std::mutex> lock(mMutex);
    // The smallest that is large enough, so that a large one stays for a large request.
    auto best = mKept.end();
    for (auto it = mKept.begin(); it != mKept.end(); ++it)
      if (it->Capacity >= capacity && (best == mKept.end() || it->Capacity < best->Capacity))
        best = it;
    if (best != mKept.end()) {
      const TKept kept = *best;
      mKept.erase(best);
      return TPageBuffer(kept.Data, TFreePageBuffer{this, kept.Capacity});
    }
    ++mMade;
  }
  return TPageBuffer(AllocatePages(capacity), TFreePageBuffer{this, capacity});
}

void TReadBuffers::TakeBack(std::uint8_t* buffer, std::size_t capacity) {
  if (!buffer) return;
  const std::lock_guard<std::mutex> lock(mMutex);
  if (mKept.size() < MaxKept) {
    mKept.push_back({buffer, capacity});
    return;
  }
  // Full: the smallest goes, the one given back or one kept.
  auto smallest = std::min_element(mKept.begin(), mKept.end(), [](const TKept& a, const TKept& b) {
    return a.Capacity < b.Capacity;
  });
  if (smallest->Capacity < capacity) {
    std::free(smallest->Data);
    *smallest = {buffer, capacity};
  } else {
    std::free(buffer);
  }
}

TReadBuffers& ProcessReadBuffers() {
  // Never destroyed: a reader may give its buffer back while the process ends.
  static TReadBuffers* const stock = new TReadBuffers;
  return *stock;
}

std::size_t TReadBuffers::Made() const {
  const std::lock_guard<std::mutex> lock(mMutex);
  return mMade;
}

std::size_t TReadBuffers::Kept() const {
  const std::lock_guard<std::mutex> lock(mMutex);
  return mKept.size();
}

}  // namespace morlint
