#pragma once
// The one rule for what a join may write to: a regular file, new or replaced
// whole. The window and the command-line tool both ask it before anything is
// searched.

#include <string>

#include "core/model/Sources.h"

namespace morlint {

enum class TTargetFault {
  None,
  NoName,       // the name is empty
  EndsInSlash,  // the name ends in '/': a folder's name, not a file's
  IsFolder,     // it names a folder
  NotRegular,   // it names a pipe, a device or a socket
  IsASource,    // it is one of the parts (also through another path or a link)
  PlantedLink,  // its path leads through another user's link in a public folder
};

// `target` as the exact path to write; `sources` are the parts of the join
// (empty when they are not known yet).
TTargetFault CheckTarget(const std::string& target, const TSourceList& sources = {});

}  // namespace morlint
