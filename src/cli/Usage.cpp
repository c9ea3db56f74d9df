#include "cli/Usage.h"

#include "core/text/Translate.h"

namespace morlint {

namespace {

// TRANSLATORS: the descriptions start in column 41; the words in capitals are
// the placeholders of the command line, in the language of the help.
const char* const SurveyUsage = TrNoop(
    "  morlint-cli survey [--json] DATEI...  erster und letzter GOP-Timecode jeder Datei\n"
    "                                        (durch Tabulatoren getrennt: Datei, erster\n"
    "                                        Timecode, seine Position, letzter Timecode,\n"
    "                                        seine Position)\n");
const char* const FindUsage = TrNoop(
    "  morlint-cli find [--json] DATEI TIMECODE\n"
    "                                        Position hinter dem GOP-Header mit diesem\n"
    "                                        Timecode (Exit-Status 1, wenn es keinen gibt)\n");
const char* const JoinUsage = TrNoop(
    "  morlint-cli join [--strict] [-n] [--json] -o ZIEL DATEI...\n"
    "                                        verbindet die überlappenden Teile zu ZIEL,\n"
    "                                        genau dem Pfad, der geschrieben wird; die Datei\n"
    "                                        dieses Namens ändert sich erst, wenn die\n"
    "                                        Verbindung abgeschlossen ist; mit --strict wird\n"
    "                                        nichts verbunden, wenn eine Naht nicht\n"
    "                                        bewiesen ist (Exit-Status 1 statt 4); mit -n\n"
    "                                        (--no-clobber) nichts, wenn ZIEL schon besteht\n");
const char* const RepairUsage = TrNoop(
    "  morlint-cli repair [--json] -o ZIEL KOPIE KOPIE...\n"
    "                                        eine Aufnahme aus zwei oder mehr Kopien: jede\n"
    "                                        Stelle, an der sie sich unterscheiden, aus einer\n"
    "                                        Kopie, die dort unbeschädigt ist (Exit-Status 4,\n"
    "                                        wenn ein Schaden bleibt oder unentschieden ist)\n");
const char* const OtherUsage = TrNoop(
    "  morlint-cli --help | --version | -V\n"
    "Optionen:\n"
    "  -v, --verbose       das ganze Protokoll, wie das Fenster es zeigt\n"
    "  -q, --quiet         nichts außer Fehlern (auf der Standardfehlerausgabe)\n"
    "  --json              survey, find und join als ein JSON-Objekt auf der\n"
    "                      Standardausgabe (bei einer falschen Befehlszeile keines)\n"
    "  --progress[=DATEI]  Fortschritt als Zeilen „schlüssel=wert“ auf der\n"
    "                      Standardfehlerausgabe oder in DATEI\n"
    "Optionen enden bei „--“. Steuerzeichen und „\\“ in Dateinamen werden maskiert "
    "gezeigt.\n");
const char* const ExitCodes = TrNoop(
    "Exit-Status:\n"
    "  0      abgeschlossen\n"
    "  1      abgewiesen oder fehlgeschlagen (nichts verbunden, Timecode nicht gefunden,\n"
    "         Datei nicht lesbar oder nicht schreibbar, Datenträger voll, kein Speicher,\n"
    "         mit --strict eine nicht bewiesene Naht)\n"
    "  2      falsche Befehlszeile\n"
    "  3      ein Fehler des Programms selbst\n"
    "  4      abgeschlossen mit einer nicht bewiesenen Naht (ohne --strict): ZIEL ist\n"
    "         geschrieben, aber es gab eine Warnung, wie mkvmerge sie mit seinem\n"
    "         Exit-Status 1 meldet\n"
    "  128+N  durch das Signal N angehalten (130 für SIGINT, 143 für SIGTERM, 129 für "
    "SIGHUP)\n");

}  // namespace

std::string UsageText(const std::string& command) {
  std::string text = Tr("Aufruf:\n");
  if (command.empty() || command == "survey") text += Tr(SurveyUsage);
  if (command.empty() || command == "find") text += Tr(FindUsage);
  if (command.empty() || command == "join") text += Tr(JoinUsage);
  if (command.empty() || command == "repair") text += Tr(RepairUsage);
  if (command.empty()) text += Tr(OtherUsage);
  return text + Tr(ExitCodes);
}

}  // namespace morlint
