#pragma once
// Time-code texts ("hh:mm:ss.pp") and the numbers in them.

#include <cstdint>
#include <optional>
#include <string>

namespace morlint {

// "hh:mm:ss.pp", each part at least two digits.
std::string FormatTimecode(int hours, int minutes, int seconds, int pictures);

// "PTS hh:mm:ss.hh" for a 90 kHz clock value: hours as the clock counts
// them, hundredths of a second.
std::string FormatClock(std::uint64_t ticks);

// Decimal text to a signed 32-bit number: optional blanks before, an optional
// sign, at least one digit. Nothing for anything else.
std::optional<std::int32_t> ParseInt(const std::string& text);

// Count of 25 per second of a time-code text (pictures count f div 40, so
// practically not at all). Nothing when a piece is not a number, as in
// "Kein" or an empty text.
std::optional<std::int32_t> TimecodeToFrames(const std::string& text);

// A number that orders time-code texts as hours, then minutes, seconds and
// pictures do (signed, since a text may carry a minus). Nothing when a piece
// is not a number.
std::optional<std::int64_t> TimecodeOrder(const std::string& text);

}  // namespace morlint
