#include "core/text/ErrorText.h"

#include <cerrno>
#include <cstring>

#include "core/text/Translate.h"

namespace morlint {

namespace {

std::string SystemReason(int err) {
  switch (err) {
    case ENOENT:
      return Tr("Datei nicht gefunden");
    case EMFILE:
    case ENFILE:
      return Tr("Zu viele geöffnete Dateien");
    case EACCES:
    case EPERM:
      return Tr("Dateizugriff verweigert");
    case ENOSPC:
    case EDQUOT:
      return Tr("Zu wenig Speicherplatz");
    case EFBIG:
      return Tr("Die Datei darf nicht größer werden");
    case EIO:
      return Tr("Ein-/Ausgabefehler des Datenträgers");
    case EROFS:
      return Tr("Das Dateisystem ist schreibgeschützt");
    case EXDEV:
      return Tr("Nicht möglich über die Grenze eines Dateisystems hinweg");
    case ENAMETOOLONG:
      return Tr("Der Dateiname ist zu lang");
    case ELOOP:
      return Tr("Zu viele symbolische Verknüpfungen im Pfad");
    case EISDIR:
      return Tr("Das ist ein Ordner");
    case ENOTDIR:
      return Tr("Ein Teil des Pfades ist kein Ordner");
    case EINTR:
      return Tr("Durch ein Signal unterbrochen");
    case ENETUNREACH:
      return Tr("Das Netzwerk ist nicht erreichbar");
    default:
      break;
  }
  // The symbolic name: strerror's text would follow the C library's catalogs, not ours.
  if (const char* name = ::strerrorname_np(err))
    return Sentence(Tr("Systemfehler %s"), std::string(name));
  return Tr("Unbekannter Systemfehler");
}

std::string OwnReason(TErrc code) {
  switch (code) {
    case TErrc::ReadBeyondEnd:
      return Tr("Versuch hinter dem Dateiende zu lesen");
    case TErrc::NotARegularFile:
      return Tr("Keine gewöhnliche Datei, sondern eine Pipe, ein Gerät oder ein Socket");
    case TErrc::PlantedLink:
      return Tr(
          "Symbolische Verknüpfung eines anderen Benutzers in einem öffentlichen Ordner; sie "
          "wird nicht verfolgt");
    case TErrc::FolderTakesNoNewFile:
      return Tr(
          "Der Ordner nimmt keine neue Datei auf; die Zieldatei kann dort nicht sicher ersetzt "
          "werden");
    case TErrc::ChangedDuringJoin:
      return Tr("Die Datei wurde während des Vorgangs verändert");
  }
  return Tr("Unbekannter Fehler");
}

}  // namespace

std::string ErrorReason(const std::error_code& code) {
  if (code.category() == MorlintCategory()) return OwnReason(static_cast<TErrc>(code.value()));
  if (code.category() == std::system_category() || code.category() == std::generic_category())
    return SystemReason(code.value());
  return Tr("Unbekannter Fehler");
}

std::string ErrorText(const TError& error) {
  // As coreutils do, in every language: the file in front of the reason.
  std::string text = error.FileName().empty() ? std::string() : error.FileName() + ": ";
  const std::string reason = ErrorReason(error.Code());
  // TRANSLATORS: the reason and the offset in the file where it happened.
  text += error.Offset() ? Sentence(Tr("%s (bei Byte %s)"), reason, std::to_string(*error.Offset()))
                         : reason;
  return text;
}

}  // namespace morlint
