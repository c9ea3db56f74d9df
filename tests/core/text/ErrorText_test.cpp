// The German words for failures: the same in every locale, never a bare number.

#include "core/text/ErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>

using namespace morlint;

TEST(ErrorText, EachErrnoHasAGermanReason) {
  struct TCase {
    int Errno;
    const char* Reason;
  };
  const TCase cases[] = {
      {ENOENT, "Datei nicht gefunden"},
      {EMFILE, "Zu viele geöffnete Dateien"},
      {ENFILE, "Zu viele geöffnete Dateien"},
      {EACCES, "Dateizugriff verweigert"},
      {EPERM, "Dateizugriff verweigert"},
      {ENOSPC, "Zu wenig Speicherplatz"},
      {EDQUOT, "Zu wenig Speicherplatz"},
      {EFBIG, "Die Datei darf nicht größer werden"},
      {EIO, "Ein-/Ausgabefehler des Datenträgers"},
      {EROFS, "Das Dateisystem ist schreibgeschützt"},
      {EXDEV, "Nicht möglich über die Grenze eines Dateisystems hinweg"},
      {ENAMETOOLONG, "Der Dateiname ist zu lang"},
      {ELOOP, "Zu viele symbolische Verknüpfungen im Pfad"},
      {EISDIR, "Das ist ein Ordner"},
      {ENOTDIR, "Ein Teil des Pfades ist kein Ordner"},
      {EINTR, "Durch ein Signal unterbrochen"},
      {ENETUNREACH, "Das Netzwerk ist nicht erreichbar"},
      {EBADF, "Systemfehler EBADF"},
      {EINVAL, "Systemfehler EINVAL"},
      {ENXIO, "Systemfehler ENXIO"},
      {99999, "Unbekannter Systemfehler"},
  };
  for (const char* locale : {"C", "C.UTF-8"}) {
    std::setlocale(LC_ALL, locale);
    for (const TCase& c : cases)
      EXPECT_EQ(ErrorReason(SystemError(c.Errno)), c.Reason) << c.Errno << " in " << locale;
  }
  std::setlocale(LC_ALL, "C");
}

TEST(ErrorText, OurOwnFailuresHaveTheirWordsToo) {
  EXPECT_EQ(ErrorReason(MakeErrorCode(TErrc::ReadBeyondEnd)),
            "Versuch hinter dem Dateiende zu lesen");
  EXPECT_EQ(ErrorReason(MakeErrorCode(TErrc::NotARegularFile)),
            "Keine gewöhnliche Datei, sondern eine Pipe, ein Gerät oder ein Socket");
  EXPECT_EQ(ErrorReason(MakeErrorCode(TErrc::PlantedLink)),
            "Symbolische Verknüpfung eines anderen Benutzers in einem öffentlichen Ordner; sie "
            "wird nicht verfolgt");
  EXPECT_EQ(ErrorReason(MakeErrorCode(TErrc::FolderTakesNoNewFile)),
            "Der Ordner nimmt keine neue Datei auf; die Zieldatei kann dort nicht sicher ersetzt "
            "werden");
  EXPECT_EQ(ErrorReason(MakeErrorCode(TErrc::ChangedDuringJoin)),
            "Die Datei wurde während des Vorgangs verändert");
}

TEST(ErrorText, NamesTheFileAndWhereItMattersTheOffset) {
  EXPECT_EQ(ErrorText(TError(SystemError(ENOENT), "/tmp/a.mpg")),
            "/tmp/a.mpg: Datei nicht gefunden");
  EXPECT_EQ(ErrorText(TError(SystemError(EIO), "/tmp/b.mpg", 262144)),
            "/tmp/b.mpg: Ein-/Ausgabefehler des Datenträgers (bei Byte 262144)");
  // The error keeps its cause as a value, for the front ends to word.
  const TError error(SystemError(EXDEV), "x.mpg", 7);
  EXPECT_EQ(error.Code(), std::errc::cross_device_link);
  EXPECT_EQ(error.FileName(), "x.mpg");
  EXPECT_EQ(error.Offset(), 7u);
}
