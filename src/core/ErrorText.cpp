/*
 * Turns an error code into the German reason text shown to the user, and builds the full message
 * from an error's file name, reason and byte offset. ErrorReason chooses the table by the code's
 * category. The program's own codes go to OwnReason, and system and generic codes, which are errno
 * values, go to SystemReason. Any other category gets a generic text.
 */
#include "core/ErrorText.h"

#include <cerrno>
#include <cstring>

namespace morlint {

namespace {

std::string SystemReason(int err) {
  switch (err) {
    case ENOENT:
      return "Datei nicht gefunden";
    case EMFILE:
    case ENFILE:
      return "Zu viele geöffnete Dateien";
    case EACCES:
    case EPERM:
      return "Dateizugriff verweigert";
    case ENOSPC:
    case EDQUOT:
      return "Zu wenig Speicherplatz";
    case EFBIG:
      return "Die Datei darf nicht größer werden";
    case EIO:
      return "Ein-/Ausgabefehler des Datenträgers";
    case EROFS:
      return "Das Dateisystem ist schreibgeschützt";
    case EXDEV:
      return "Nicht möglich über die Grenze eines Dateisystems hinweg";
    case ENAMETOOLONG:
      return "Der Dateiname ist zu lang";
    case ELOOP:
      return "Zu viele symbolische Verknüpfungen im Pfad";
    case EISDIR:
      return "Das ist ein Ordner";
    case ENOTDIR:
      return "Ein Teil des Pfades ist kein Ordner";
    case EINTR:
      return "Durch ein Signal unterbrochen";
    case ENETUNREACH:
      return "Das Netzwerk ist nicht erreichbar";
    // An errno value without a German text here falls through to its glibc symbolic name, such as
    // EAGAIN. When strerrorname_np returns null for an unknown number, the fixed text is used
    // instead.
    default:
      break;
  }
  // The symbolic name, so that the text is the same in every locale.
  if (const char* name = ::strerrorname_np(err)) return std::string("Systemfehler ") + name;
  return "Unbekannter Systemfehler";
}

std::string OwnReason(TErrc code) {
  switch (code) {
    case TErrc::ReadBeyondEnd:
      return "Versuch hinter dem Dateiende zu lesen";
    case TErrc::NotARegularFile:
      return "Keine gewöhnliche Datei, sondern eine Pipe, ein Gerät oder ein Socket";
    case TErrc::PlantedLink:
      return "Symbolische Verknüpfung eines anderen Benutzers in einem öffentlichen Ordner; sie "
             "wird nicht verfolgt";
    case TErrc::FolderTakesNoNewFile:
      return "Der Ordner nimmt keine neue Datei auf; die Zieldatei kann dort nicht sicher ersetzt "
             "werden";
    case TErrc::ChangedDuringJoin:
      return "Die Datei wurde während des Vorgangs verändert";
  }
  // Reached when the value cast to TErrc is none of the enumerators, because the switch returns
  // for every listed one.
  return "Unbekannter Fehler";
}

}  // namespace

std::string ErrorReason(const std::error_code& code) {
  if (code.category() == MorlintCategory()) return OwnReason(static_cast<TErrc>(code.value()));
  if (code.category() == std::system_category() || code.category() == std::generic_category())
    return SystemReason(code.value());
  return "Unbekannter Fehler";
}

std::string ErrorText(const TError& error) {
  // For example, file a.mpg, code ENOENT and offset 4096 give "a.mpg: Datei nicht gefunden (bei
  // Byte 4096)". Without a file name the name and colon are left out, and without an offset so is
  // the bracket.
  std::string text = error.FileName().empty() ? std::string() : error.FileName() + ": ";
  text += ErrorReason(error.Code());
  if (error.Offset()) text += " (bei Byte " + std::to_string(*error.Offset()) + ")";
  return text;
}

}  // namespace morlint
