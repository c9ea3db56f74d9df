#include "cli/Unreadable.h"

#include "core/Errors.h"
#include "core/FileIO.h"

namespace morlint {

std::string WhyUnreadable(const std::string& name, const std::string& otherwise) {
  try {
    TReadFile file(name, 4096);
    file.AtEnd();  // the first read
    file.Close();
  } catch (const EMorlintError& e) {
    return e.what();
  }
  return otherwise;
}

}  // namespace morlint
