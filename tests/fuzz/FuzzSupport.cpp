#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>

namespace morlint {

const std::string& WorkFolder() {
  static const std::string folder = [] {
    const std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "morlint-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    static const std::string removeAtExit = pattern;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(removeAtExit, ignored);
    });
    return pattern;
  }();
  return folder;
}

void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace morlint

namespace {

// Every scan opens its file with a 1 MiB read buffer. Under the sanitizer each
// such block is mapped afresh, and the page faults took most of the fuzzer's
// time; a few large blocks are therefore kept and handed out again. Their red
// zones stay, so reads past them are still caught.
struct TLargeBlock {
  void* Ptr = nullptr;
  std::size_t Size = 0;
  bool InUse = false;
};
constexpr std::size_t LargeBlockFrom = 256 * 1024;
std::mutex LargeBlockLock;
TLargeBlock LargeBlocks[8];

void* Allocate(std::size_t size) {
  if (size >= LargeBlockFrom) {
    std::lock_guard<std::mutex> guard(LargeBlockLock);
    for (TLargeBlock& block : LargeBlocks)
      if (block.Ptr && !block.InUse && block.Size == size) {
        block.InUse = true;
        return block.Ptr;
      }
    for (TLargeBlock& block : LargeBlocks)
      if (!block.Ptr) {
        block = {std::malloc(size), size, true};
        return block.Ptr;
      }
  }
  return std::malloc(size ? size : 1);
}

void Release(void* ptr) {
  if (!ptr) return;
  {
    std::lock_guard<std::mutex> guard(LargeBlockLock);
    for (TLargeBlock& block : LargeBlocks)
      if (block.Ptr == ptr) {
        block.InUse = false;
        return;
      }
  }
  std::free(ptr);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* ptr = Allocate(size)) return ptr;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* ptr) noexcept { Release(ptr); }
void operator delete(void* ptr, std::size_t) noexcept { Release(ptr); }
void operator delete(void* ptr, const std::nothrow_t&) noexcept { Release(ptr); }
