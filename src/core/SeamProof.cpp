/*
 * Compares two byte spans, reading both files in step and comparing at each round as much as both
 * buffers hold.
 */
#include "core/SeamProof.h"

#include <algorithm>
#include <cstring>

#include "core/FileIO.h"

namespace morlint {

bool SameBytes(const std::string& a, std::uint64_t aFrom, const std::string& b, std::uint64_t bFrom,
               std::uint64_t count, THost& host) {
  // A zero count compares nothing and opens neither file.
  if (count == 0) return true;
  // Buffers no larger than the comparison, so that it reads no more than it compares.
  const std::size_t buffer =
      static_cast<std::size_t>(std::min<std::uint64_t>(count, TReadFile::DefaultBufferSize));
  TReadFile first(a, buffer);
  TReadFile second(b, buffer);
  first.Seek(aFrom);
  second.Seek(bFrom);
  while (count > 0) {
    if (first.AtEnd() || second.AtEnd()) return false;
    // Count 10 with 4 and 7 bytes available compares 4 bytes; the skip then lets the first buffer
    // refill.
    const std::size_t span = static_cast<std::size_t>(
        std::min<std::uint64_t>({count, first.Available(), second.Available()}));
    if (std::memcmp(first.Data(), second.Data(), span) != 0) return false;
    first.Skip(span);
    second.Skip(span);
    count -= span;
    PassEvents(host);
  }
  first.Close();
  second.Close();
  return true;
}

}  // namespace morlint
