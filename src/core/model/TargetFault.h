#pragma once
// Why a join may not write to the target it was given (TargetPolicy.h).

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

}  // namespace morlint
