#pragma once
// Why "Kopieren" is off: the tooltip of the join button, from the core's
// chain check and target policy.

#include <QString>
#include <optional>

#include "core/model/Seam.h"
#include "core/model/Sources.h"

namespace morlint {

struct TJoinBlocker {
  // The first reason (no target, then the chain, the seams still being read and
  // the gaps, then the target policy); empty when the join can run.
  QString Text;
  // A fault of the parts, also while no target is chosen; empty when there is
  // none (a step still to be done is no fault). A target's fault is not one:
  // typing a path passes through the names of folders.
  QString Fault;
};

// `seams`: the list's seams before a join (PreviewSeams), nothing while they
// are read; a gap blocks, and so do seams not read yet, which may hold one.
TJoinBlocker JoinBlocker(const TSourceList& sources, const std::optional<TSeamList>& seams,
                         const QString& target);

}  // namespace morlint
