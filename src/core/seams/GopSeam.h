#pragma once
// The seam of an overlap at a GOP header: the later part holds the header
// that the earlier part's last time code belongs to.

#include "core/host/Host.h"
#include "core/io/FileIO.h"
#include "core/model/JoinReport.h"
#include "core/model/Sources.h"

namespace morlint {

// Searches `later` for the GOP header with `earlier`'s last time code around
// which both parts agree (SeamProof.h); when none agrees, the first one with
// that time code is taken, unproven. Found is false when the later part holds
// no such header. The earlier part is copied to its last GOP header, the
// later from just after the seam header. TError passes on.
TSeamFinding FindGopSeam(const TSourceEntry& earlier, const TOpenFile& earlierFile,
                         const TOpenFile& laterFile, THost& host);

}  // namespace morlint
