#pragma once
// A literal, byte-by-byte model of the GOP time-code scanner: the hex-text
// start-code window, the two hunts, the '0'/'1' bit buffer and the two scans,
// step by step as the rules put them. Slow on purpose; the fast scanner in the
// core is held against it.

#include <cstdint>
#include <string>
#include <vector>

#include "core/host/Host.h"
#include "core/model/Sources.h"

namespace morlint {

namespace literal {

std::string ByteToHex(std::uint8_t b);
std::string ByteToBits(std::uint8_t b);
int BitsToInt(const std::string& bits);

// How the model's source looks from outside: its bytes, or no file at all, or
// a file that exists but cannot be opened.
enum class TAccess { Readable, Absent, Unreadable };

struct TSource {
  std::string FileName;
  std::vector<std::uint8_t> Bytes;  // the file's contents; its size is the file size
  TAccess Access = TAccess::Readable;
};

TSourceEntry SurveySource(const TSource& source, THost& host);
std::uint64_t FindTimecode(const TSource& source, const std::string& wanted, THost& host);

}  // namespace literal

}  // namespace morlint
