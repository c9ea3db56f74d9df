#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One source file with what the survey found in it. Positions are byte offsets,
// 64-bit so that files over 4 GiB work.
struct TTimecodes {
  std::string FileName;        // the path as chosen
  std::string FirstTimecode;   // "hh:mm:ss.pp", "Kein" (none found) or empty (survey failed)
  std::uint64_t FirstPos = 0;  // just after the first GOP header
  std::string LastTimecode;
  std::uint64_t LastPos = 0;   // just after the last GOP header
  std::uint64_t StartPos = 0;  // where the join starts copying this source
};

// The sources in join order (ascending first time code).
using TSources = std::vector<TTimecodes>;

// Time-code text for a source without any GOP header.
inline const std::string NoTimecode = "Kein";
