/*
 * Builds the messages of the core's error kinds and maps system error numbers onto input/output
 * codes. InOutCodeFromErrno groups errno values under the codes that have a message of their own.
 * RaiseInOutErrorFromErrno throws an EInOutError that carries both that code and the original
 * errno. MessageFor takes the message from the code alone.
 */
#include "core/Errors.h"

#include <cerrno>
#include <cstring>

namespace morlint {

EInOutError::EInOutError(int code, std::string fileName, int systemError)
    : EMorlintError(MessageFor(code), std::move(fileName)),
      mCode(code),
      mSystemError(systemError) {}

std::string EInOutError::MessageFor(int code) {
  switch (code) {
    case IoFileNotFound:
      return "Datei nicht gefunden";
    case IoInvalidFileName:
      return "Ungültiger Dateiname";
    case IoTooManyOpenFiles:
      return "Zu viele geöffnete Dateien";
    case IoAccessDenied:
      return "Dateizugriff verweigert";
    case IoReadBeyondEnd:
      return "Versuch hinter dem Dateiende zu lesen";
    case IoDiskFull:
      return "Zu wenig Speicherplatz";
    case 106:  // invalid numeric input: in the table, though no file operation raises it
      return "Ungültige numerische Eingabe";
    default:
      // Any other code is named only by its number, for example "E/A-Fehler 1117". This covers
      // IoDeviceError and any errno value passed through unmapped.
      return "E/A-Fehler " + std::to_string(code);
  }
}

int InOutCodeFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return IoFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
      return IoInvalidFileName;
    case EMFILE:
    case ENFILE:
      return IoTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
      return IoAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return IoDiskFull;
    case EIO:
      return IoDeviceError;
    // An errno value not grouped above is returned unchanged, so the code is then the system
    // number itself.
    default:
      return err;
  }
}

std::string SystemErrorText(int err) {
  // Only the five codes that the mapping can produce with a message of their own use the table.
  // EIO, which maps to IoDeviceError, and every unmapped value get strerror's text instead.
  switch (const int code = InOutCodeFromErrno(err)) {
    case IoFileNotFound:
    case IoInvalidFileName:
    case IoTooManyOpenFiles:
    case IoAccessDenied:
    case IoDiskFull:
      return EInOutError::MessageFor(code);
    default:
      return std::strerror(err);
  }
}

void RaiseInOutErrorFromErrno(int err, const std::string& fileName) {
  throw EInOutError(InOutCodeFromErrno(err), fileName, err);
}

EConvertError::EConvertError(const std::string& text)
    : EMorlintError("'" + text + "' ist kein gültiger Integerwert") {}

ERangeError::ERangeError(std::int64_t low, std::int64_t high)
    : EMorlintError("Wert muss zwischen " + std::to_string(low) + " und " + std::to_string(high) +
                    " liegen") {}

}  // namespace morlint
