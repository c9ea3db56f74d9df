#pragma once
// Why "Kopieren" is off: the tooltip of the join button.

#include <QString>

#include "core/Sources.h"

namespace morlint {

// Empty when the parts form a chain (as CheckSources judges it, in the same
// order of tests) and a target is set; otherwise the first reason found.
// A part whose time code is no number is a reason, not an error.
QString JoinBlocker(const TSourceList& sources, bool hasTarget);

}  // namespace morlint
