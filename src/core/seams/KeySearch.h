#pragma once
// Where a run of bytes lies in the end of a part: nearest the end first, in
// windows that double as they go back, each byte read once.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/host/Host.h"
#include "core/io/FileIO.h"

namespace morlint {

// Told of each stretch of the file read, [from, from + size), before the
// places in it are handed on; the stretches run from the end back, each
// ending where the one after it begins.
using TStretchRead =
    std::function<void(std::uint64_t from, const std::uint8_t* data, std::size_t size)>;

// Looks for `key` in the last `firstWindow` bytes of `file` (of `size`
// bytes), then in windows twice as long further back, not further back than
// `reach` from the end. Hands each place found to `place`, the later places
// of a window first, until it returns true; then returns that place. Events
// pass between windows; TError passes on.
std::optional<std::uint64_t> SearchFromEnd(TReadFile& file, std::uint64_t size,
                                           const std::vector<std::uint8_t>& key,
                                           std::uint64_t firstWindow, std::uint64_t reach,
                                           THost& host,
                                           const std::function<bool(std::uint64_t)>& place,
                                           const TStretchRead& read = {});

}  // namespace morlint
