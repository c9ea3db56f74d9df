#pragma once
// Time-code texts ("hh:mm:ss.pp") and the numbers in them.

#include <cstdint>
#include <string>

namespace morlint {

// "hh:mm:ss.pp", each part at least two digits.
std::string FormatTimecode(int hours, int minutes, int seconds, int pictures);

// Decimal text to a signed 32-bit number: optional blanks before, an optional
// sign, at least one digit. Anything else raises EConvertError with the text.
std::int32_t StrToInt(const std::string& text);

// Count of 25 per second of a time-code text; EConvertError when a piece is
// not a number ("Kein" fails on "Ke").
std::int32_t TimecodeToFrames(const std::string& text);

}  // namespace morlint
