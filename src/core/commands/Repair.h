#pragma once
// One good recording from several copies of it: the copies lined up unit by
// unit, each place where they differ weighed by what the checks and the
// decoder find there, and the target written as byte ranges of the copies,
// whole or not at all. The log tells each place and the outcome.

#include <string>
#include <vector>

#include "core/host/Host.h"
#include "core/model/RepairReport.h"

namespace morlint {

// Reading failures end the repair with Failed and their words in the report.
TRepairReport RepairCopies(const std::vector<std::string>& copies, const std::string& target,
                           THost& host);

}  // namespace morlint
