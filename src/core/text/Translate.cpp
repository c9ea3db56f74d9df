#include "core/text/Translate.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <string_view>

#include "core/text/CatalogFolder.h"

namespace morlint {

void UseCatalog(const char* domain) {
  // Only the messages follow the locale: numbers and file names stay as the core writes them.
  std::setlocale(LC_MESSAGES, "");
  // The tests name the catalogs they read; a program finds its own beside it.
  const char* named = std::getenv("MORLINT_LOCALEDIR");
  const std::string folder =
      named && *named ? named : CatalogFolder(domain, OwnExecutable(), MORLINT_LOCALEDIR).string();
  ::bindtextdomain(domain, folder.c_str());
  ::bind_textdomain_codeset(domain, "UTF-8");
  ::textdomain(domain);
}

std::string CatalogLanguage() {
  // The header of the catalog chosen; no catalog gives the empty text back.
  const std::string_view header = ::gettext("");
  constexpr std::string_view Field = "Language: ";
  const std::size_t at = header.find(Field);
  if (at == std::string_view::npos) return "de";
  const std::size_t from = at + Field.size();
  return std::string(header.substr(from, header.find_first_of("_\n", from) - from));
}

const char* Tr(const char* german) { return ::gettext(german); }

const char* TrPlural(const char* one, const char* many, unsigned long count) {
  return ::ngettext(one, many, count);
}

}  // namespace morlint
