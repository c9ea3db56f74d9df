#pragma once
// The target of a join, written whole or not at all: into a new hidden file in
// its folder, which is renamed over it only at the end; any earlier end
// removes that file and leaves the file of that name as it was. The target
// policy (TargetPolicy.h) admits only a new name or a regular file.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/FileIO.h"

namespace morlint {

class TTargetFile {
 public:
  // A symbolic link is followed to the file it finally names; that file is
  // replaced and the link kept. Raises TError (naming `name`) when the
  // file cannot be created or the name is taken by something else than a
  // regular file.
  explicit TTargetFile(const std::string& name);
  // Removes the temporary file unless Finish put it in place.
  ~TTargetFile();
  TTargetFile(const TTargetFile&) = delete;
  TTargetFile& operator=(const TTargetFile&) = delete;

  // As TWriteFile::Write.
  std::size_t Write(const std::uint8_t* data, std::size_t count) {
    return mFile.Write(data, count);
  }
  // Closes the file and puts it under the target's name. False when the disk
  // refused data at the close or the rename; other failures raise.
  bool Finish();
  // The error number of the last refused write, close or rename; 0 when none.
  int Error() const { return mError != 0 ? mError : mFile.Error(); }

 private:
  struct TOpened {
    std::string FinalName;  // the file replaced at the end
    std::string Temporary;
    int Fd = -1;
  };
  static TOpened Open(const std::string& name);
  TTargetFile(const std::string& name, TOpened opened);
  void RemoveTemporary();

  std::string mName;  // as given, for error messages
  std::string mFinalName;
  std::string mTemporary;
  TWriteFile mFile;
  int mError = 0;
};

// The temporary target being written now, or null. For a signal handler that
// ends the process: it may pass this to unlink(), which is async-signal-safe.
const char* PendingTemporaryTarget();

}  // namespace morlint
