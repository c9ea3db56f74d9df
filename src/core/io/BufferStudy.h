#pragma once
// What a long scan works out of each read buffer as a whole, worked out by
// the thread that read the buffer, while its bytes are still in that
// processor's cache.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace morlint {

class TBufferStudy {
 public:
  virtual ~TBufferStudy() = default;
  // Works out what is wanted of data[0, size), which stays as it is while
  // the study is used.
  virtual void Study(const std::uint8_t* data, std::size_t size) = 0;
};

using TStudyFactory = std::function<std::unique_ptr<TBufferStudy>()>;

}  // namespace morlint
