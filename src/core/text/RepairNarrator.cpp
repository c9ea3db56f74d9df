#include "core/text/RepairNarrator.h"

#include <cmath>
#include <cstdio>

#include "core/text/LogWords.h"
#include "core/text/Translate.h"

namespace morlint {

namespace {

std::string Decimal(std::uint64_t value) { return std::to_string(value); }

std::string TwoDigits(long value) {
  char text[24];
  std::snprintf(text, sizeof text, "%02ld", value);
  return text;
}

std::string BytesText(std::uint64_t bytes) {
  return Sentence(TrPlural("%s Byte", "%s Byte", bytes), Decimal(bytes));
}

// "12 Byte bei 00:01:02,40 (Byte 123456 in a.ts)"
std::string WhereText(const TRepairReport& report, const TRepairPlace& place) {
  return Sentence(Tr("%s bei %s (ab Byte %s von %s)"), BytesText(place.Bytes),
                  RepairTimeText(place.Seconds), Decimal(place.Offset), report.Copies[place.Copy]);
}

// "b.ts: 2 Pakete gemeldet, 1 Fehler beim Dekodieren"
std::string FaultsText(const TRepairReport& report, std::size_t copy, const TRepairPlace& place) {
  std::string text = report.Copies[copy] + ": ";
  const std::uint64_t flagged = place.Flagged[copy], failing = place.Failing[copy];
  if (flagged > 0)
    text +=
        Sentence(report.Sectors ? TrPlural("%s Sektor gemeldet", "%s Sektoren gemeldet", flagged)
                                : TrPlural("%s Paket gemeldet", "%s Pakete gemeldet", flagged),
                 Decimal(flagged));
  if (flagged > 0 && failing > 0) text += ", ";
  if (failing > 0)
    text += Sentence(TrPlural("%s Fehler beim Dekodieren", "%s Fehler beim Dekodieren", failing),
                     Decimal(failing));
  return text;
}

std::string DamagedCopiesText(const TRepairReport& report, const TRepairPlace& place) {
  std::string text;
  for (std::size_t k = 0; k < place.Flagged.size(); ++k)
    if (place.Flagged[k] + place.Failing[k] > 0)
      text += (text.empty() ? "" : "; ") + FaultsText(report, k, place);
  return text;
}

std::size_t Count(const TRepairReport& report, bool left) {
  std::size_t count = 0;
  for (const TRepairPlace& place : report.Places) {
    const bool isLeft =
        place.Verdict == TPlaceVerdict::Undecided || place.Verdict == TPlaceVerdict::AllDamaged ||
        place.Verdict == TPlaceVerdict::Shared || place.Verdict == TPlaceVerdict::NoSwitch;
    if (isLeft == left) ++count;
  }
  return count;
}

}  // namespace

std::string RepairTimeText(double seconds) {
  const long hundredths = std::lround(std::max(0.0, seconds) * 100);
  const long whole = hundredths / 100;
  // TRANSLATORS: hours, minutes, seconds and hundredths, "00:01:02,40" (German) or "00:01:02.40".
  return Sentence(Tr("%s:%s:%s,%s"), TwoDigits(whole / 3600), TwoDigits(whole / 60 % 60),
                  TwoDigits(whole % 60), TwoDigits(hundredths % 100));
}

std::string RepairPlaceText(const TRepairReport& report, const TRepairPlace& place) {
  const std::string where = WhereText(report, place);
  switch (place.Verdict) {
    case TPlaceVerdict::Repaired:
      return Sentence(Tr("Ausgebessert: %s, die anderen Kopien sind dort beschädigt (%s)."), where,
                      DamagedCopiesText(report, place));
    case TPlaceVerdict::ByMajority:
      return Sentence(Tr("Nach der Mehrheit der Kopien genommen: %s."), where);
    case TPlaceVerdict::Undecided:
      return Sentence(
          Tr("Unentschieden: die Kopien unterscheiden sich, keine Prüfung findet eine beschädigt; "
             "genommen: %s."),
          where);
    case TPlaceVerdict::AllDamaged:
      return Sentence(
          Tr("Alle Kopien sind beschädigt (%s); genommen, mit den wenigsten Fehlern: %s."),
          DamagedCopiesText(report, place), where);
    case TPlaceVerdict::Shared:
      return Sentence(Tr("In allen Kopien gleich beschädigt: %s."), where);
    case TPlaceVerdict::NoSwitch:
      return Sentence(Tr("Nicht ausgebessert: %s; seit der Stelle davor beginnt dort kein Bild, "
                         "mit dem ein Decoder in die unbeschädigte Kopie wechseln kann (%s)."),
                      where, DamagedCopiesText(report, place));
    case TPlaceVerdict::Covered:
      break;
  }
  return Sentence(Tr("Nur einige Kopien enthalten es: %s."), where);
}

void LogRepairPlace(const TRepairReport& report, const TRepairPlace& place, THost& host) {
  const bool left =
      place.Verdict == TPlaceVerdict::Undecided || place.Verdict == TPlaceVerdict::AllDamaged ||
      place.Verdict == TPlaceVerdict::Shared || place.Verdict == TPlaceVerdict::NoSwitch;
  host.Log(left ? TSeverity::Warning : TSeverity::Info, RepairPlaceText(report, place));
}

std::string RepairEndText(const TRepairReport& report) {
  switch (report.Outcome) {
    case TRepairOutcome::Repaired: {
      const std::size_t mended = Count(report, false);
      return Sentence(TrPlural("Reparatur abgeschlossen: %s Stelle ausgebessert, kein Schaden "
                               "bleibt.",
                               "Reparatur abgeschlossen: %s Stellen ausgebessert, kein Schaden "
                               "bleibt.",
                               mended),
                      Decimal(mended));
    }
    case TRepairOutcome::DamageLeft: {
      const std::size_t left = Count(report, true);
      return Sentence(TrPlural("Reparatur abgeschlossen, doch %s Stelle bleibt beschädigt oder "
                               "unentschieden.",
                               "Reparatur abgeschlossen, doch %s Stellen bleiben beschädigt oder "
                               "unentschieden.",
                               left),
                      Decimal(left));
    }
    case TRepairOutcome::Unsupported:
      return Tr(
          "Die Kopien sind keine Transport- oder Programmströme einer Art mit gemeinsamen Bild- "
          "und Tonspuren. Der Vorgang wird abgebrochen.");
    case TRepairOutcome::Different: {
      const TRepairPlace place = report.PartedAt.value_or(TRepairPlace{});
      return Sentence(Tr("Die Dateien sind keine Kopien einer Aufnahme: sie unterscheiden sich ab "
                         "%s (Byte %s von %s). Der Vorgang wird abgebrochen."),
                      RepairTimeText(place.Seconds), Decimal(place.Offset), report.Copies.front());
    }
    case TRepairOutcome::TooFew:
      return Tr("Eine Reparatur braucht mindestens zwei Kopien.");
    case TRepairOutcome::Failed:
      return report.Failure.empty() ? Tr("Beim Kopieren ist ein Fehler aufgetreten.")
                                    : report.Failure;
    case TRepairOutcome::Stopped:
      break;
  }
  return Tr(StoppedLine.c_str());
}

void LogRepairEnd(const TRepairReport& report, THost& host) {
  const bool warn = report.Outcome == TRepairOutcome::DamageLeft;
  const bool error = report.Outcome != TRepairOutcome::Repaired && !warn;
  host.Log(error  ? TSeverity::Error
           : warn ? TSeverity::Warning
                  : TSeverity::Info,
           RepairEndText(report));
}

}  // namespace morlint
