#pragma once
// The rights a target keeps when it is replaced by a new file: its owner and
// group, its mode, its extended attributes (the ACL among them). What the file
// system or the process refuses to set is left out; the join goes on.

#include <string>

namespace morlint {

// Gives the file open as `to` the owner, the mode and the attributes of the
// file `from` (any descriptor of it, also O_PATH), in that order: a change of
// owner clears the set-id bits and a file capability.
void CopyRights(int from, int to);

// Gives the file open as `to` the mode and the access ACL that open(..., 0666)
// gives a new file in `folder` now (the umask, or the folder's default ACL):
// taken from the empty file `probeName`, made there and removed at once.
// Returns 0, or the errno of making the probe.
int GiveNewFileRights(int folder, const std::string& probeName, int to);

}  // namespace morlint
