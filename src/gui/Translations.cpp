#include "gui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "core/text/Translate.h"

namespace morlint {

namespace {

// Qt's tr() asks the installed translators; this one answers from the gettext
// catalog, and with nothing where the catalog keeps the German source text.
class TCatalogTranslator : public QTranslator {
 public:
  using QTranslator::QTranslator;

  bool isEmpty() const override { return false; }

  QString translate(const char* /*context*/, const char* sourceText, const char* /*disambiguation*/,
                    int /*count*/) const override {
    if (!sourceText || !*sourceText) return {};
    const char* text = Tr(sourceText);
    return text == sourceText ? QString() : QString::fromUtf8(text);
  }
};

}  // namespace

bool InstallTranslations(QCoreApplication& application) {
  UseCatalog("morlint");
  QCoreApplication::installTranslator(new TCatalogTranslator(&application));
  const std::string language = CatalogLanguage();
  if (language == "en") return true;  // Qt's own texts are English
  auto* qt = new QTranslator(&application);
  if (!qt->load(QStringLiteral("qtbase_") + QString::fromStdString(language),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete qt;
    return false;
  }
  return QCoreApplication::installTranslator(qt);
}

}  // namespace morlint
