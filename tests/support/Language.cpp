#include "support/Language.h"

#include <clocale>
#include <cstdlib>

#include "core/text/Translate.h"

namespace morlint {

void UseGermanOfTheTests() {
  ::setenv("MORLINT_LOCALEDIR", MORLINT_TEST_LOCALEDIR, 1);
  for (const char* name : {"LANGUAGE", "LC_MESSAGES", "LANG"}) ::unsetenv(name);
  ::setenv("LC_ALL", "C", 1);
  std::setlocale(LC_MESSAGES, "C");
}

void SpeakAs(const TEnvironment& environment, const char* domain) {
  UseGermanOfTheTests();
  ::unsetenv("LC_ALL");
  for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
  UseCatalog(domain);
}

}  // namespace morlint
