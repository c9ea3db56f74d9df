#pragma once
// The Add command's story in words: what the survey of a part found.

#include <string>

#include "core/host/Host.h"
#include "core/model/Sources.h"

namespace morlint {

// "Quelldatei: <name>", the rule and "Hole Timecodes. Bitte warten ...".
void NarrateSurveyStart(const std::string& fileName, THost& host);

// Its time codes, why one is missing (with the cause when the file could not
// be read), once for the list's first part ordered by its clock the line that
// says so, and an empty line.
void NarrateSurvey(const TSourceEntry& entry, bool firstOrderedByClock, THost& host);

// The refusal of a part beyond the list's limit.
void NarrateListFull(THost& host);

// "Der Vorgang wurde abgebrochen." and an empty line.
void NarrateSurveyStopped(THost& host);

}  // namespace morlint
