#pragma once
// Runs the scanner and the literal model of the scanning rules side by side and
// tells where they differ. Shared by the fuzz target and the regression tests,
// so a saved fuzz input is replayed exactly as the fuzzer ran it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace morlint {

// The source file a fuzz input stands for. The first byte steers: most inputs
// become the file as they are (without that byte); those whose first byte has
// its upper three bits set are spread over a file around 400 kB, so that the
// survey's seek to its tail pass lands among them.
std::vector<std::uint8_t> SourceBytesFor(const std::uint8_t* data, std::size_t size);

// Time codes to search for in `source`: "Kein" or the empty text, one picked from
// the GOP headers in the bytes and one made of input bytes (for a spread file
// only the picked one).
std::vector<std::string> WantedTimecodesFor(const std::uint8_t* data, std::size_t size,
                                            const std::vector<std::uint8_t>& source);

// Surveys the file and searches it for each wanted text (and, with
// `alsoSurveyed`, for the first and last time codes found), with the scanner and with the literal
// model; every difference in the entry, the result, the log lines or an error raised is
// described. Empty when the two agree.
std::string CompareScansOfFile(const std::string& path, const std::vector<std::string>& wanted,
                               bool alsoSurveyed = true);

// The whole check for one fuzz input: writes its source to `folder` and
// compares. Empty when the two agree.
std::string CompareScansOfInput(const std::uint8_t* data, std::size_t size,
                                const std::string& folder);

}  // namespace morlint
