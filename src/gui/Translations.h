#pragma once
// The window's texts in the language of the locale: its own and the core's
// from the gettext catalog "morlint" (German, the program's own language, where
// the catalog has no translation), Qt's own (dialogs, standard buttons) in the
// same language.

class QCoreApplication;

namespace morlint {

// Chooses the catalog, routes Qt's tr() to it and loads Qt's translations of
// its own texts for the language chosen (qtbase_de from Qt's translation
// folder, Debian's qt6-translations-l10n, for German). False when those are
// not installed; Qt's texts then stay English.
bool InstallTranslations(QCoreApplication& application);

}  // namespace morlint
