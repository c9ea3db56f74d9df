#pragma once
// Where the name of a target leads: its path walked part by part, each
// symbolic link followed as the system would follow it, except a link that
// another user put into a public folder (world-writable and sticky, like
// /tmp). Such a link is followed only when it belongs to us or to the folder's
// owner: the rule the kernel applies with fs.protected_symlinks, kept here
// whatever that switch says. The target policy and the target file both walk
// this way, so what was checked is what gets written.

#include <string>
#include <system_error>

namespace morlint {

// An open folder, closed with its owner.
class TFolderHandle {
 public:
  TFolderHandle() = default;
  explicit TFolderHandle(int fd) : mFd(fd) {}
  ~TFolderHandle();
  TFolderHandle(TFolderHandle&& other) noexcept : mFd(other.mFd) { other.mFd = -1; }
  TFolderHandle& operator=(TFolderHandle&& other) noexcept;

  int Fd() const { return mFd; }
  explicit operator bool() const { return mFd >= 0; }

 private:
  int mFd = -1;
};

struct TTargetPath {
  TFolderHandle Folder;    // the folder that holds the final name (an O_PATH handle)
  std::string FolderName;  // its path as walked: empty or ending in '/'; for messages
  std::string Name;        // the final name in that folder; never a symbolic link
  std::error_code Error;   // why the walk stopped short; then the rest is empty
};

// At most 40 links are followed (ELOOP beyond); a dangling link gives the name
// it points to. A missing final name is no error: the target may be new.
TTargetPath WalkTargetPath(const std::string& name);

}  // namespace morlint
