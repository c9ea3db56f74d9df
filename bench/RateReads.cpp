#include "bench/RateReads.h"

#include <filesystem>
#include <optional>

#include "core/commands/Commands.h"
#include "core/commands/Copier.h"
#include "core/commands/RunJoin.h"
#include "core/io/FileIO.h"
#include "core/io/FileSize.h"
#include "core/scan/GopScanner.h"
#include "core/text/TimecodeText.h"
#include "support/MediaMaker.h"
#include "support/TestHost.h"

namespace morlint {

namespace {

constexpr std::uint64_t TailWindow = 400000;

std::uint64_t BytesReadBy(const std::function<void()>& run) {
  const std::uint64_t before = TReadFile::TotalBytesRead();
  run();
  return TReadFile::TotalBytesRead() - before;
}

// Offset where the survey's first pass stops reading: the end of the buffer
// that holds the end of the first GOP header, read as the scanner reads.
std::uint64_t FirstPassEnd(const std::string& part, std::uint64_t firstPos) {
  TReadFile file(part);
  while (!file.AtEnd() && file.Position() + file.Available() < firstPos)
    file.Skip(file.Available());
  return file.Position() + file.Available();
}

std::uint64_t SurveyExtra(const std::string& part, TSourceEntry& entry) {
  TRecordingHost quiet;
  const std::uint64_t read = BytesReadBy([&] { entry = SurveySource(part, quiet); });
  const std::uint64_t size = FileSizeBytes(part);
  const std::uint64_t rounded = size / 1024 * 1024;
  const std::uint64_t firstEnd = entry.FirstPos == 0 ? size : FirstPassEnd(part, entry.FirstPos);
  // A tail window inside the first buffer just goes on reading to the end.
  const std::uint64_t tailStart = rounded > TailWindow ? rounded - TailWindow : 0;
  const std::uint64_t least = tailStart <= firstEnd ? size : firstEnd + (size - tailStart);
  return read > least ? read - least : 0;
}

std::uint64_t NumberAfter(const std::string& line, const std::string& prefix) {
  return line.starts_with(prefix) ? std::stoull(line.substr(prefix.size())) : 0;
}

// The plan as the join logged it ("Byte: X bis Y"); the last range to the end.
TJoinPlan LoggedPlan(const std::vector<std::string>& log, const TSourceList& sources) {
  TJoinPlan plan;
  for (const std::string& line : log) {
    if (!line.starts_with("Byte: ")) continue;
    const std::size_t until = line.find(" bis ");
    const std::size_t i = plan.size();
    plan.push_back({sources[i].FileName, std::stoull(line.substr(6, until - 6)),
                    std::stoull(line.substr(until + 5)), i + 1 == sources.size(), nullptr});
  }
  return plan;
}

TCutReads MeasureCut(const std::string& stream, std::uint64_t cut, std::uint64_t overlap,
                     const std::string& folder) {
  TCutReads reads;
  reads.Cut = cut;
  const std::uint64_t size = FileSizeBytes(stream);
  const std::string a = folder + "/teil1.mpg", b = folder + "/teil2.mpg";
  CopyRange(stream, 0, std::min(size, cut + overlap), a);
  CopyRange(stream, cut, size, b);
  reads.SizeA = FileSizeBytes(a);
  reads.SizeB = FileSizeBytes(b);

  TSourceEntry entryA, entryB;
  reads.SurveyExtraA = SurveyExtra(a, entryA);
  reads.SurveyExtraB = SurveyExtra(b, entryB);
  reads.TailGapA = reads.SizeA - entryA.LastPos;

  TSession session;
  TRecordingHost quiet;
  AddSourceFile(session, a, quiet);
  AddSourceFile(session, b, quiet);
  session.TargetFile = folder + "/film.mpg";
  if (!CheckSources(session.Sources)) return reads;
  TRecordingHost host;
  TJoinOutcome outcome = TJoinOutcome::SeamNotFound;
  reads.JoinRead = BytesReadBy([&] { outcome = RunJoin(session, host); });
  reads.Completed = outcome == TJoinOutcome::Completed;

  // The same search alone: one match per overlap that was tried.
  int tried = 1;
  for (const std::string& line : host.Lines) {
    if (line.find("stimmt nicht überein, die Suche geht weiter.") != std::string::npos) ++tried;
    if (const std::uint64_t n = NumberAfter(line, "Überlappung geprüft: ")) reads.Compared = n;
  }
  const TSourceEntry& before = session.Sources[0];
  const TSourceEntry& after = session.Sources[1];
  reads.SearchRead = BytesReadBy([&] {
    TRecordingHost searchHost;
    TTimecodeSearch search(after.FileName, before.LastTimecode, searchHost);
    for (int i = 0; i < tried && search.Next() != 0; ++i) {
    }
    search.Close();
  });
  // The same copy alone, into another file.
  const TJoinPlan plan = LoggedPlan(host.Lines, session.Sources);
  TRecordingHost copyHost;
  TJoinReport copyReport;
  reads.CopyRead =
      BytesReadBy([&] { CopyRanges(plan, folder + "/copy.mpg", copyHost, copyReport); });
  for (const std::string& path : {a, b, session.TargetFile, folder + "/copy.mpg"})
    std::filesystem::remove(path);
  return reads;
}

}  // namespace

std::vector<TCutReads> MeasureCuts(const std::string& stream, double seconds,
                                   const std::vector<double>& fractions,
                                   const std::string& folder) {
  const std::uint64_t size = FileSizeBytes(stream);
  const std::uint64_t overlap = static_cast<std::uint64_t>(size / seconds * 3);  // 3 s
  std::vector<TCutReads> all;
  for (const double f : fractions)
    all.push_back(MeasureCut(stream, static_cast<std::uint64_t>(size * f), overlap, folder));
  return all;
}

}  // namespace morlint
