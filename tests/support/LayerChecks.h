#pragma once
// The checks of the survey's and the container layer's fuzz targets, which
// the ordinary tests replay on the inputs that once failed them. Each takes
// the input as a file in `folder` and returns what went wrong, empty when
// nothing did; a crash or a hang is for the sanitizers and the fuzzer to see.

#include <cstddef>
#include <cstdint>
#include <string>

namespace morlint {

// The survey as Add takes it, then the whole video payload read once, as a
// search reads it: each payload run inside the file and after the one before,
// and the bytes read a few passes at most.
std::string CheckSurveyOfInput(const std::uint8_t* data, std::size_t size,
                               const std::string& folder);

// Program-stream headers walked from every pack found, 188- and 192-byte
// transport packets from every sync found, the input demultiplexed as each
// container, and the container rules on a cut of the input against itself
// and on the input cut in two where its first byte says.
std::string CheckContainerLayerOfInput(const std::uint8_t* data, std::size_t size,
                                       const std::string& folder);

}  // namespace morlint
