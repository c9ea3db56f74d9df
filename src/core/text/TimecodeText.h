#pragma once
// A part's time codes as the log, the window and the tool show them.

#include <string>

#include "core/model/Sources.h"

namespace morlint {

// "hh:mm:ss.pp"; "PTS hh:mm:ss.hh" for a part ordered by its clock; "Kein"
// (in the language of the texts) where none was found; empty where the survey
// could not tell: a part that ends inside its first start code, or could not
// be read.
std::string FirstTimecodeText(const TSourceEntry& entry);
std::string LastTimecodeText(const TSourceEntry& entry);

// The same without words, for scripts: "-" in place of "Kein" or nothing.
std::string FirstTimecodeField(const TSourceEntry& entry);
std::string LastTimecodeField(const TSourceEntry& entry);

}  // namespace morlint
