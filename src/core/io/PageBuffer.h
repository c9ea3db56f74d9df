#pragma once
// Read buffers aligned to a page: the system copies into them faster.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace morlint {

struct TFreePageBuffer {
  void operator()(std::uint8_t* buffer) const { std::free(buffer); }
};
using TPageBuffer = std::unique_ptr<std::uint8_t[], TFreePageBuffer>;

// At least `size` bytes (and at least a page), rounded up to whole pages.
inline TPageBuffer MakePageBuffer(std::size_t size) {
  constexpr std::size_t PageSize = 4096;
  const std::size_t rounded =
      size < PageSize ? PageSize : (size + PageSize - 1) / PageSize * PageSize;
  TPageBuffer buffer(static_cast<std::uint8_t*>(std::aligned_alloc(PageSize, rounded)));
  if (!buffer) throw std::bad_alloc();
  return buffer;
}

}  // namespace morlint
