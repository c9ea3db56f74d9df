// The words for a refusal, made once from the rules' values for the log, the
// window and the command-line tool.

#include "core/text/ReasonText.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "core/io/Error.h"
#include "support/TimecodeText.h"

using namespace morlint;

namespace {

TSourceEntry Entry(const std::string& name, const std::string& first, const std::string& last,
                   std::error_code cause = {}) {
  TSourceEntry entry;
  entry.FileName = name;
  entry.FirstTimecode = TimecodeFromText(first);
  entry.LastTimecode = TimecodeFromText(last);
  if (cause) {
    entry.Status = TSurveyStatus::Failed;
    entry.Failure.emplace(cause, name);
  }
  return entry;
}

}  // namespace

TEST(ReasonText, NamesThePartsOfEachChainFault) {
  const TSourceList parts = {Entry("a.mpg", "00:00:00.00", "00:10:00.00"),
                             Entry("b.mpg", "00:20:00.00", "00:30:00.00")};
  struct TCase {
    TChainCheck Check;
    const char* Text;
  };
  const TCase cases[] = {
      {{TChainFault::None, 0}, ""},
      {{TChainFault::TooFewParts, 0}, "Mindestens zwei Teile hinzufügen."},
      {{TChainFault::SameStart, 0}, "a.mpg und b.mpg beginnen mit demselben Timecode."},
      {{TChainFault::NotLater, 0}, "b.mpg liegt ganz in a.mpg und bringt nichts hinzu."},
  };
  for (const TCase& c : cases) EXPECT_EQ(ChainFaultText(parts, c.Check), c.Text) << c.Text;
}

TEST(ReasonText, APartWithoutTimeCodesSaysWhy) {
  struct TCase {
    TSourceEntry Part;
    const char* Text;
  };
  const TCase cases[] = {
      {Entry("x.mpg", "Kein", "Kein"), "x.mpg hat keinen Timecode: Kein GOP-Header gefunden."},
      {Entry("x.mpg", "00:00:01.00", "Kein"),
       "x.mpg hat keinen Timecode: Kein GOP-Header gefunden."},
      {Entry("x.mpg", "Kein", "Kein", SystemError(ENOENT)),
       "x.mpg hat keinen Timecode: Die Datei existiert nicht."},
      {Entry("x.mpg", "", "Kein", SystemError(EACCES)),
       "x.mpg hat keinen Timecode: Die Datei kann nicht gelesen werden (Dateizugriff verweigert)."},
      {Entry("x.mpg", "", "Kein", SystemError(EIO)),
       "x.mpg hat keinen Timecode: Die Datei kann nicht gelesen werden (Ein-/Ausgabefehler des "
       "Datenträgers)."},
  };
  for (const TCase& c : cases) {
    const TSourceList parts = {Entry("a.mpg", "00:00:00.00", "00:10:00.00"), c.Part};
    EXPECT_EQ(ChainFaultText(parts, CheckSources(parts)), c.Text);
  }
}

TEST(ReasonText, NamesTheGapAndWhatIsMissing) {
  struct TCase {
    TGapCause Cause;
    std::optional<double> Seconds;
    bool TooShort;
    const char* Text;
  };
  const TCase cases[] = {
      {TGapCause::Time, 1.63, false,
       "Zwischen a.mpg und b.mpg fehlt ein Stück: etwa 1,6 Sekunden."},
      {TGapCause::Time, 12.05, true,
       "Zwischen a.mpg und b.mpg fehlt ein Stück: etwa 12,1 Sekunden."},
      {TGapCause::Time, 0.04, false,
       "Zwischen a.mpg und b.mpg fehlt ein Stück: weniger als 0,1 Sekunden."},
      {TGapCause::Packets,
       {},
       false,
       "Zwischen a.mpg und b.mpg fehlt ein Stück: die Paketfolge läuft nicht weiter."},
      {TGapCause::Clock,
       {},
       false,
       "Zwischen a.mpg und b.mpg fehlt ein Stück: die Systemuhr läuft nicht weiter."},
      {TGapCause::Clock,
       {},
       true,
       "Zwischen a.mpg und b.mpg ist die Überlappung zu kurz zum Prüfen."},
  };
  for (const TCase& c : cases) {
    TSeam seam;
    seam.Kind = TSeamKind::Gap;
    seam.Cause = c.Cause;
    seam.MissingSeconds = c.Seconds;
    EXPECT_EQ(GapText("a.mpg", "b.mpg", seam, c.TooShort), c.Text);
  }
  EXPECT_EQ(GapBlockerText(1), "Zwischen Teil 2 und Teil 3 fehlt ein Stück.");
}

TEST(ReasonText, NamesTheRefusedTarget) {
  EXPECT_EQ(TargetFaultText(TTargetFault::None, "t"), "");
  EXPECT_EQ(TargetFaultText(TTargetFault::NoName, ""), "Keine Zieldatei angegeben.");
  EXPECT_EQ(TargetFaultText(TTargetFault::NotRegular, "/tmp/fifo"),
            "Die Zieldatei /tmp/fifo ist keine gewöhnliche Datei (eine Pipe, ein Gerät oder ein "
            "Socket); ersetzt wird nur eine gewöhnliche Datei.");
  EXPECT_EQ(TargetFaultText(TTargetFault::IsFolder, "/tmp"),
            "Die Zieldatei /tmp ist ein Ordner: bitte den Pfad der Datei angeben, die geschrieben "
            "werden soll.");
  EXPECT_EQ(TargetFaultText(TTargetFault::IsASource, "a.mpg"),
            "Die Zieldatei ist eine der Quelldateien.");
  EXPECT_EQ(TargetFaultText(TTargetFault::PlantedLink, "/tmp/x/out.mpg"),
            "Die Zieldatei /tmp/x/out.mpg führt über eine symbolische Verknüpfung eines anderen "
            "Benutzers in einem öffentlichen Ordner; sie wird nicht verfolgt.");
}

// What a decode across the seam counted, with the audio frames of each stream.
TEST(ReasonText, NamesWhatTheDecodeAcrossTheSeamCounted) {
  struct TCase {
    TSeamKind Kind;
    std::uint64_t AgreeingBytes;
    TDecodedCounts Decoded;
    bool TimecodesOnly;
    const char* Line;
  };
  const TCase cases[] = {
      {TSeamKind::FollowsOn,
       0,
       {14, {42}},
       false,
       "Schließt lückenlos an: Paketfolge und Zeitstempel laufen weiter, über die Naht dekodiert: "
       "14 Bilder und 42 Tonrahmen ohne Fehler."},
      {TSeamKind::FollowsOn,
       0,
       {1, {}},
       false,
       "Schließt lückenlos an: Paketfolge und Zeitstempel laufen weiter, über die Naht dekodiert: "
       "1 Bild ohne Fehler."},
      {TSeamKind::FollowsOn,
       0,
       {14, {42, 40}},
       false,
       "Schließt lückenlos an: Paketfolge und Zeitstempel laufen weiter, über die Naht dekodiert: "
       "14 Bilder sowie 42 und 40 Tonrahmen in 2 Tonspuren ohne Fehler."},
      {TSeamKind::FollowsOn,
       0,
       {30, {}},
       true,
       "Schließt lückenlos an: der Timecode läuft weiter, über die Naht dekodiert: 30 Bilder ohne "
       "Fehler."},
      {TSeamKind::OverlapAfterLastHeader,
       100,
       {14, {42, 40, 38}},
       false,
       "Überlappung geprüft: 100 Byte des Videostroms stimmen überein, über die Naht dekodiert: 14 "
       "Bilder sowie 42, 40 und 38 Tonrahmen in 3 Tonspuren ohne Fehler."},
      {TSeamKind::OverlapAtGopHeader,
       4096,
       {0, {7}},
       false,
       "Überlappung geprüft: 4096 Byte des Videostroms stimmen überein, über die Naht dekodiert: 7 "
       "Tonrahmen ohne Fehler."},
  };
  for (const TCase& c : cases) {
    TSeam seam;
    seam.Kind = c.Kind;
    seam.Proof = TSeamProof::Proven;
    seam.AgreeingBytes = c.AgreeingBytes;
    seam.AgreeingVideoBytes = c.AgreeingBytes;
    seam.Decoded = c.Decoded;
    EXPECT_EQ(DecodedProofLine(seam, c.TimecodesOnly), c.Line);
  }
  // A later part that repeats the earlier one's last packet of sound.
  TSeam sound;
  sound.Kind = TSeamKind::OverlapAfterLastHeader;
  sound.Proof = TSeamProof::Proven;
  sound.AgreeingBytes = 2034;
  sound.Decoded = {45, {72}};
  EXPECT_EQ(DecodedProofLine(sound, false),
            "Überlappung geprüft: 2034 Byte stimmen überein, keines davon im Videostrom, über die "
            "Naht dekodiert: 45 Bilder und 72 Tonrahmen ohne Fehler.");
}

TEST(ReasonText, NamesWhyEachUnprovenSeamIsNotProven) {
  struct TCase {
    TUnprovenReason Reason;
    const char* Why;
  };
  const TCase cases[] = {
      {TUnprovenReason::None, "sie stimmen nur in 100 Byte überein"},
      {TUnprovenReason::FewAgreeingBytes, "sie stimmen nur in 100 Byte überein"},
      {TUnprovenReason::NoDecoder, "eine ihrer Spuren lässt sich hier nicht dekodieren"},
      {TUnprovenReason::EarlierDamaged,
       "a.mpg ist an der Naht selbst beschädigt und lässt sich dort allein nicht fehlerfrei "
       "dekodieren"},
      {TUnprovenReason::LaterDamaged,
       "b.mpg ist an der Naht selbst beschädigt und lässt sich dort allein nicht fehlerfrei "
       "dekodieren"},
      {TUnprovenReason::BothCopiesDamaged, "beide Kopien ihrer Überlappung sind beschädigt"},
      {TUnprovenReason::SeveralCandidates,
       "mehr als eine Art, sie zu verbinden, besteht jede Prüfung"},
      {TUnprovenReason::OverlapDisagrees, "sie stimmen nur in 100 Byte überein"},
      {TUnprovenReason::DecodeFails, "über die Naht dekodiert, melden die Ströme Fehler"},
  };
  for (const TCase& c : cases) {
    TSeam seam;
    seam.Kind = TSeamKind::OverlapAtGopHeader;
    seam.Proof = TSeamProof::Unproven;
    seam.AgreeingBytes = 100;
    seam.Unproven = c.Reason;
    EXPECT_EQ(UnprovenSeamText("a.mpg", "b.mpg", seam),
              std::string("Die Naht zwischen a.mpg und b.mpg ist nicht bewiesen: ") + c.Why + ".");
  }
}
