#pragma once
// The German words for why something cannot go on: a part without time codes,
// a broken chain, a target that is refused. Made once, from the values the
// rules return, for the log, the window and the command-line tool.

#include <string>

#include "core/model/Seam.h"
#include "core/model/Sources.h"
#include "core/target/TargetPolicy.h"

namespace morlint {

// The line the Add command logs: "Kein GOP-Header gefunden." and the like;
// empty when the part has no problem (SurveyProblemOf).
std::string SurveyProblemLine(const TSourceEntry& entry);

// "<file> hat keinen Timecode: <why>."; empty when the part has its time codes.
std::string PartProblemText(const TSourceEntry& entry);

// Why the chain check failed; empty when it did not.
std::string ChainFaultText(const TSourceList& sources, const TChainCheck& check);

// Why the join refuses the pair `earlier`, `later` at a gap:
// "Zwischen A und B fehlt ein Stück: etwa 1,6 Sekunden." and the like, or an
// overlap too short to prove.
std::string GapText(const std::string& earlier, const std::string& later, const TSeam& seam,
                    bool tooShort);

// For the window's button: "Zwischen Teil N und Teil N+1 fehlt ein Stück."
// (`index` counts from 0: the seam after the part at `index`).
std::string GapBlockerText(std::size_t index);

// The log line that names how a proven pair without a seam header meets.
std::string SeamKindLine(const TSeam& seam);
// The same for parts of a bare stream, which have no packets and no clock.
std::string FollowsOnByTimecodesLine();

// What a decode across a seam counted: "14 Bilder und 42 Tonrahmen", with the
// audio frames of each audio stream ("14 Bilder sowie 42 und 40 Tonrahmen in 2 Tonspuren").
std::string DecodedCountsText(const TDecodedCounts& counts);

// The log line of a proven seam that was decoded across (seam.Decoded not
// empty): "Schließt lückenlos an: Paketfolge und Zeitstempel laufen weiter,
// über die Naht dekodiert: 14 Bilder und 42 Tonrahmen ohne Fehler." and the
// same for an overlap; `timecodesOnly`: a bare stream, whose time code runs on.
std::string DecodedProofLine(const TSeam& seam, bool timecodesOnly);

// Why a seam that was joined is not proven, to follow a colon: "sie stimmen nur
// in N Byte überein" and the like.
std::string UnprovenReasonText(const std::string& earlier, const std::string& later,
                               const TSeam& seam);
// "Die Naht zwischen A und B ist nicht bewiesen: GRUND." (logged as a warning).
std::string UnprovenSeamText(const std::string& earlier, const std::string& later,
                             const TSeam& seam);

// Why the join refuses a part that has been replaced or changed since it was added.
std::string PartChangedText(const std::string& fileName);

// Why the target is refused; empty when it is not.
std::string TargetFaultText(TTargetFault fault, const std::string& target);

// Logged once when a part is ordered by its clock: "Kein GOP-Timecode: …".
std::string ClockOrderLine();

// The log line that names how a proven pair ordered by the clock meets.
std::string ClockSeamLine(const TSeam& seam);

// Why the join refuses two parts ordered by the clock whose bytes agree nowhere.
std::string DifferentRecordingsText(const std::string& earlier, const std::string& later);

}  // namespace morlint
