#pragma once
// The repair's report as the JSON object of --json.

#include <string>

#include "core/model/RepairReport.h"

namespace morlint {

std::string RepairJson(const TRepairReport& report, int exitCode);

}  // namespace morlint
