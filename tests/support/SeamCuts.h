#pragma once
// The cuts of the seam table: a recording cut into two parts that follow on,
// overlap, or lack bytes between them, each with what the joiner must do.

#include <cstdint>
#include <string>
#include <vector>

#include "support/StreamLayout.h"

namespace morlint {

enum class TExpect {
  Joins,            // exit 0, the original byte for byte
  JoinsOrUnproven,  // as Joins, or exit 4 (an overlap too short to prove)
  Refused,          // exit 1: bytes are missing
  NeverWrongBytes,  // exit 0 only with the original; else exit 1 or 4
  NeverProven,      // not one recording: exit 1 or 4
};

// The earlier part is [0, AEnd) of `Earlier`, the later [BBegin, end) of `Later`.
struct TSeamCut {
  std::string Name;  // e.g. "gap-2-sectors@50%"
  TExpect Expect = TExpect::Joins;
  std::uint64_t AEnd = 0;
  std::uint64_t BBegin = 0;
};

// The cuts that fit the layout (a cut whose kind of place the stream lacks is
// left out); `cbr` adds the null-packet cuts of a constant-rate transport stream.
std::vector<TSeamCut> PlanCuts(const TStreamLayout& layout, TContainer container, bool cbr);

// Two films with the same audio: the earlier part of one overlaps the later of the other.
std::vector<TSeamCut> PlanTwoFilmCuts(const TStreamLayout& film);

}  // namespace morlint
