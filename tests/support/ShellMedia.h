#pragma once
// Streams made by other producers than ffmpeg (mjpegtools, dvdauthor) for
// the tests: a shell script writes the file named by $OUT.

#include <string>

namespace morlint {

// Path of MORLINT_TEST_MEDIA_DIR/<name>, made by `script` when it is not there
// yet (run in a fresh folder, written under a temporary name and renamed).
// Throws when the script fails or writes nothing.
std::string MakeStreamWithScript(const std::string& name, const std::string& script);

}  // namespace morlint
