#pragma once
// Qt's own texts (dialogs, standard buttons) in German, like the rest of the window.

class QCoreApplication;

namespace morlint {

// Installs Qt's German translations (qtbase_de from Qt's translation folder,
// Debian's qt6-translations-l10n). False when they are not installed; Qt's
// texts then stay English.
bool InstallGermanTranslations(QCoreApplication& application);

}  // namespace morlint
