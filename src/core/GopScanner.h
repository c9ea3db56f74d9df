#pragma once
// The time-code scanner: finds GOP headers (00 00 01 B8) in an MPEG-2 program
// stream and reads their time codes.

#include <cstdint>
#include <string>

#include "core/Host.h"
#include "core/Sources.h"

namespace morlint {

// Why a survey found no time code.
enum class TSurveyProblem {
  None,
  NoGopHeader,  // the file was read and holds none
  Unreadable,   // the file could not be opened or read
  Missing,      // there is no such file
};

// Surveys a part: time code and GOP position of its first GOP header and of
// the last one in its final 400,000 bytes or so. When `problem` is given, it
// tells why a time code is missing. EStopped passes on.
TSourceEntry SurveySource(const std::string& fileName, THost& host,
                          TSurveyProblem* problem = nullptr);

// GOP position + 1 of the first GOP header whose time code is `wanted`, or 0
// when there is none. Logs "Gefunden: " with every time code met.
std::uint64_t FindTimecode(const std::string& fileName, const std::string& wanted, THost& host);

}  // namespace morlint
