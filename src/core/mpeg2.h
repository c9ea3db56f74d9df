#pragma once
// The time-code scanner: finds GOP headers (00 00 01 B8) in an MPEG-2 program
// stream and reads their time codes.

#include <cstdint>
#include <string>

#include "Host.h"
#include "Timecodes.h"

// Two upper-case hexadecimal digits of a byte.
std::string ByteToHex(std::uint8_t b);
// Eight '0'/'1' characters, most significant bit first.
std::string ByteToBits(std::uint8_t b);
// Value of a text of binary digits (only '1' adds its weight).
int BitsToInt(const std::string& bits);
// "hh:mm:ss.pp", each part at least two digits.
std::string FormatTimecode(int hours, int minutes, int seconds, int pictures);

// Surveys a source: time code and GOP position of its first GOP header and of
// the last one in its final 400,000 bytes or so. Fills every field of `entry`.
void ReadTimecodes(const std::string& fileName, TTimecodes& entry, THost& host);

// GOP position + 1 of the first GOP header whose time code is `wanted`, or 0
// when there is none. Logs "Gefunden: " with every time code met.
std::uint64_t FindTimecode(const std::string& fileName, const std::string& wanted, THost& host);
