#include "core/target/TargetPolicy.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "core/io/Error.h"
#include "core/target/TargetPath.h"

namespace morlint {

TTargetFault CheckTarget(const std::string& target, const TSourceList& sources) {
  if (target.empty()) return TTargetFault::NoName;
  if (target.back() == '/') return TTargetFault::EndsInSlash;
  // The walk the target file makes too: it refuses what it would not follow.
  const TTargetPath path = WalkTargetPath(target);
  if (path.Error == MakeErrorCode(TErrc::PlantedLink)) return TTargetFault::PlantedLink;
  struct stat st {};
  // Not there: a new file, or an error that creating it will report.
  if (path.Error || ::fstatat(path.Folder.Fd(), path.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return TTargetFault::None;
  if (S_ISDIR(st.st_mode)) return TTargetFault::IsFolder;
  if (!S_ISREG(st.st_mode)) return TTargetFault::NotRegular;
  // Replacing the target would replace that part.
  for (const TSourceEntry& entry : sources) {
    struct stat part {};
    if (::stat(entry.FileName.c_str(), &part) == 0 && part.st_dev == st.st_dev &&
        part.st_ino == st.st_ino)
      return TTargetFault::IsASource;
  }
  return TTargetFault::None;
}

}  // namespace morlint
