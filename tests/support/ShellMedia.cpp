#include "support/ShellMedia.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "support/TempDir.h"

namespace morlint {

std::string MakeStreamWithScript(const std::string& name, const std::string& script) {
  namespace fs = std::filesystem;
  const fs::path dir = MORLINT_TEST_MEDIA_DIR;
  const fs::path target = dir / name;
  if (fs::exists(target)) return target.string();
  fs::create_directories(dir);
  const TTempDir work;
  const std::string out = work.File("out");
  const std::string command = "cd '" + work.Path() + "' && OUT='" + out + "' sh -e -c '" + script +
                              "' >/dev/null 2>&1 </dev/null";
  if (std::system(command.c_str()) != 0 || !fs::exists(out) || fs::file_size(out) == 0)
    throw std::runtime_error("could not make " + name + " (needs mjpegtools and dvdauthor)");
  const fs::path temp = dir / (name + ".tmp." + std::to_string(::getpid()));
  fs::copy_file(out, temp, fs::copy_options::overwrite_existing);
  fs::rename(temp, target);
  return target.string();
}

}  // namespace morlint
