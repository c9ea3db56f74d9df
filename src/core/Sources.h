#pragma once
// Operations on the source list.

#include <cstddef>

#include "Host.h"
#include "Timecodes.h"

// Every list loop has always counted with 8 bits; 256 entries is the limit.
constexpr std::size_t MaxSources = 256;

// Appends one empty entry. When the list is full it logs the refusal, leaves
// the list as it is and returns false.
bool AppendSource(TSources& sources, THost& host);

// Carries the entry appended last down to its place by first time code.
// EConvertError when a first time code is not a number.
void SortSources(TSources& sources);

// True when the entries form an overlapping chain that can be joined.
bool CheckSources(const TSources& sources);

// Removes the entry at `index` (0 .. size-1).
void RemoveSource(TSources& sources, std::size_t index);
