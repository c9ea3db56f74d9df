#pragma once
// The texts are German, the program's own language, and they are the message
// ids of its gettext catalog: where the locale asks for a language that the
// catalog has, gettext gives the translation instead. In the C and POSIX
// locales, and before UseCatalog, every text stays German.

#include <cstdio>
#include <string>
#include <type_traits>

namespace morlint {

// Chooses the program's catalog (`domain`, from $MORLINT_LOCALEDIR or the
// folder CatalogFolder finds) and the language as gettext reads it from
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG. Texts come as UTF-8 in any locale.
void UseCatalog(const char* domain);

// The language of the catalog chosen ("en"), or "de" where the texts stay German.
std::string CatalogLanguage();

// A text in the chosen language.
const char* Tr(const char* german);
inline std::string Tr(const std::string& german) { return Tr(german.c_str()); }
// A text that names a count: `one` for 1, `many` otherwise (as the language counts).
const char* TrPlural(const char* one, const char* many, unsigned long count);

// Marks a text kept in a constant for the catalog; Tr translates it where it is shown.
constexpr const char* TrNoop(const char* german) { return german; }

// A whole sentence with its values put in for the `%s` of `format`. A
// translation may take them in another order (`%2$s ... %1$s`); msgfmt -c
// checks that it takes the same ones.
template <class... TValues>
std::string Sentence(const char* format, const TValues&... values) {
  static_assert((std::is_same_v<TValues, std::string> && ...), "values are put in as text");
  const int size = std::snprintf(nullptr, 0, format, values.c_str()...);
  if (size < 0) return format;
  std::string text(static_cast<std::size_t>(size), '\0');
  std::snprintf(text.data(), text.size() + 1, format, values.c_str()...);
  return text;
}

}  // namespace morlint
