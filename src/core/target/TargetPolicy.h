#pragma once
// The one rule for what a join may write to: a regular file, new or replaced
// whole. The window and the command-line tool both ask it before anything is
// searched.

#include <string>

#include "core/model/Sources.h"
#include "core/model/TargetFault.h"

namespace morlint {

// `target` as the exact path to write; `sources` are the parts of the join
// (empty when they are not known yet).
TTargetFault CheckTarget(const std::string& target, const TSourceList& sources = {});

}  // namespace morlint
