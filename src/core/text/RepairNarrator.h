#pragma once
// The words of a repair from several copies: each place the copies differ or
// are damaged, and how the repair ended.

#include <string>

#include "core/host/Host.h"
#include "core/model/RepairReport.h"

namespace morlint {

// "00:01:02,40": hours, minutes, seconds and hundredths since the copy's first clock.
std::string RepairTimeText(double seconds);
// One line for the place: where, how much, which copy was taken and why.
std::string RepairPlaceText(const TRepairReport& report, const TRepairPlace& place);
// Logged as it is found; a warning when damage is left there or nothing decided.
void LogRepairPlace(const TRepairReport& report, const TRepairPlace& place, THost& host);
// The outcome's line: how many places were mended, what is left, or why nothing was written.
std::string RepairEndText(const TRepairReport& report);
void LogRepairEnd(const TRepairReport& report, THost& host);

}  // namespace morlint
