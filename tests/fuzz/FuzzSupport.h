#pragma once
// What the fuzz targets share. FuzzSupport.cpp also replaces operator new:
// the read buffers of the scans are kept for the next input, as mapping them
// afresh under the sanitizer took most of the fuzzer's time.

#include <cstddef>
#include <cstdint>
#include <string>

namespace morlint {

// One folder per fuzzing process, in memory when the machine has /dev/shm;
// removed at exit.
const std::string& WorkFolder();

// The bytes as a file, replacing what `path` held.
void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size);

}  // namespace morlint
