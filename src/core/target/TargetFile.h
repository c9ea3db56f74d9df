#pragma once
// The target of a join, written whole or not at all: into a new hidden file in
// its folder, private while it is written, which is renamed over the target
// only at the end; any earlier end removes that file and leaves the file of
// that name as it was. A replaced file keeps its owner, mode and attributes,
// and its new data is on the disk before the rename takes the old away. The
// target policy (TargetPolicy.h) admits only a new name or a regular file.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/io/FileIO.h"
#include "core/target/TargetPath.h"

namespace morlint {

class TTargetFile {
 public:
  // Symbolic links are followed as TargetPath.h walks them to the file they
  // finally name; that file is replaced and the links kept. Hidden files of
  // ours that a killed join left in that folder are removed. Raises TError
  // (naming `name`) when the file cannot be created or the name is taken by
  // something else than a regular file. With `keepExisting` a file that has
  // the name when Finish renames is never replaced: Finish fails with EEXIST.
  explicit TTargetFile(const std::string& name, bool keepExisting = false);
  // Removes the temporary file unless Finish put it in place.
  ~TTargetFile();
  TTargetFile(const TTargetFile&) = delete;
  TTargetFile& operator=(const TTargetFile&) = delete;

  // As TWriteFile::Write.
  std::size_t Write(const std::uint8_t* data, std::size_t count) {
    return mFile.Write(data, count);
  }
  // Gives the file its rights, closes it and puts it under the target's name.
  // False when the disk refused data at the flush, the close or the rename;
  // other failures raise. `beforeRename` runs after the flush and the close
  // (which may take long): what it raises, a stop, leaves the old file.
  bool Finish(const std::function<void()>& beforeRename);
  // The error number of the last refused write, close or rename; 0 when none.
  int Error() const { return mError != 0 ? mError : mFile.Error(); }

 private:
  struct TOpened {
    TTargetPath Path;
    std::string Temporary;  // its name in Path.Folder
    int Fd = -1;
  };
  static TOpened Open(const std::string& name);
  TTargetFile(const std::string& name, TOpened opened, bool keepExisting);
  // The rename that puts the file in place; errno's value, 0 when done.
  int Rename(int folder);
  bool GiveRights(bool replacing);
  void RemoveTemporary();

  std::string mName;  // as given, for error messages
  TTargetPath mPath;
  std::string mTemporary;
  // Held open until the rename: it keeps the lock that tells a later join
  // that this file is still being written, and takes the rights.
  int mHandle = -1;
  bool mKeepExisting = false;
  TWriteFile mFile;
  int mError = 0;
};

// The temporary target being written now, as a path; null when none is.
const char* PendingTemporaryTarget();
// Removes that file; async-signal-safe, for a handler that ends the process.
void RemovePendingTemporaryTarget();

}  // namespace morlint
