#pragma once
// The join's story in words: the log lines that a join report stands for,
// the same for the window, the tool and the tests.

#include <string>
#include <vector>

#include "core/host/Host.h"
#include "core/model/JoinReport.h"
#include "core/model/Sources.h"
#include "core/scan/GopScanner.h"

namespace morlint {

// From the time codes to the ranges planned, or to the reason the join
// stopped there: "Analyse Timecodes", each part and its seam, "Kopiert werden:".
// Told as the join goes (SeamBegins, SeamFound); Finish tells the rest.
class TPlanNarrator {
 public:
  TPlanNarrator(const TSourceList& sources, const std::string& target, THost& host);
  void SeamBegins(const TJoinReport& report, std::size_t index);
  void SeamFound(const TJoinReport& report, std::size_t index);
  // Whatever is not told yet.
  void Finish(const TJoinReport& report);

 private:
  bool TellHeading(const TJoinReport& report);
  void TellPartsUpTo(const TJoinReport& report, std::size_t last);
  void TellSeam(const TJoinReport& report, std::size_t index);

  const TSourceList& mSources;
  const std::string& mTarget;
  THost& mHost;
  bool mHeadingTold = false;
  bool mEnded = false;  // a refusal was told
  std::size_t mPartsTold = 0;
  std::size_t mSeamsTold = 0;
};

// The copy: "Kopieren" before it, each range as it begins, and how it ended
// ("Kopieren abgeschlossen." and, after a whole join, the target's size).
void NarrateCopyStart(THost& host);
void NarrateRangeBegun(const TCopyRange& range, THost& host);
void NarrateCopyEnd(const TJoinReport& report, THost& host);

// A search for one time code as it goes: "Gefunden: …" for each time code met,
// an empty line after a match; at its end how many more it passed over.
void NarrateTimecodeMet(const TTimecode& timecode, bool match, THost& host);
void NarratePassedOver(const TTimecodeFound& found, THost& host);

// The seams that could not be proven, one sentence each ("Die Naht zwischen A
// und B ist nicht bewiesen: GRUND."), for a question or a report beside the log.
std::vector<std::string> UnprovenSeamTexts(const TSourceList& sources, const TJoinReport& report);

// Why a copy failed: "Beim Kopieren ist ein Fehler aufgetreten." and its cause
// on the next line; empty when it did not.
std::string CopyFailureText(const TJoinReport& report);

// The last line of a completed join: "Größe der erstellten Datei: N kB".
std::string WrittenSizeLine(const TJoinReport& report);

}  // namespace morlint
