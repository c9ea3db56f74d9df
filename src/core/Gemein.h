#pragma once
// Helpers shared by the scanner, the list and the copier.

#include <cstdint>
#include <string>

// Logged under the headings of the log.
inline const std::string RuleLine(47, '-');

// Size of a regular file as its directory entry reports it; 0 when there is no
// such file or it is not a regular file.
std::uint64_t FileSizeBytes(const std::string& name);
std::uint64_t FileSizeKB(const std::string& name);

// True when a directory entry of that name exists (file, folder or device).
bool FileExists(const std::string& name);

// Decimal text to a signed 32-bit number: optional blanks before, an optional
// sign, at least one digit. Anything else raises EConvertError with the text.
std::int32_t StrToInt(const std::string& text);

// Count of 25 per second of a time-code text (hh:mm:ss.pp); EConvertError when a
// piece is not a number ("Kein" fails on "Ke").
std::int32_t TimecodeToFrames(const std::string& text);
