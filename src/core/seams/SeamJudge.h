#pragma once
// The streams' own word on a seam a finder proposed: every video and audio
// stream is decoded across the cut. A seam that decodes clean with every frame
// accounted for is proven; one that does not is a gap where the parts should
// follow on, and unproven where they overlap; a part damaged in itself, or a
// codec that cannot be decoded here, leaves the seam unproven with that reason.

#include <cstdint>

#include "core/host/Host.h"
#include "core/io/FileIO.h"
#include "core/model/JoinReport.h"
#include "core/model/Sources.h"

namespace morlint {

// Changes `finding` by what the decode showed. TError passes on.
void JudgeSeam(TSeamFinding& finding, const TSourceEntry& earlier, const TOpenFile& earlierFile,
               const TOpenFile& laterFile, THost& host);

}  // namespace morlint
