// The seam table: recordings of every muxer at hand, cut into two parts that
// follow on, overlap or lack bytes, joined by morlint-cli and held against the
// promise: an intact cut joins back byte for byte (exit 0), missing or doubled
// bytes are never joined as proven, a gap is refused (exit 1).

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "support/CliRunner.h"
#include "support/MediaMaker.h"
#include "support/SeamCuts.h"
#include "support/SeamProducers.h"
#include "support/StreamLayout.h"
#include "support/TempDir.h"

using namespace morlint;

namespace {

// The rows that fail on today's code, each with what it does instead. A fix
// that makes a row pass removes it here; the summary names such rows. A row
// whose outcome changes fails the test, so that a worse outcome never hides
// behind an old fault.
const std::map<std::string, std::string> KnownFaults = {
    {"ffmpeg-vcd/split-at-packet@50%",
     "exit 1: b.mpg hat keinen Timecode: Kein GOP-Header gefunden. Der Vorgang wird abgebrochen."},
    {"mplex-vcd/split-at-packet@50%",
     "exit 1: b.mpg hat keinen Timecode: Kein GOP-Header gefunden. Der Vorgang wird abgebrochen."},
    {"gst-ps/C-later-holds-one-gop",
     "exit 1: b.mpg hat keinen Timecode, und die Systemuhr ordnet sie nicht: die Videospur trägt "
     "keine Zeitstempel (PTS). Der Vorgang wird abgebrochen."},
    {"vlc-ps/C-later-holds-one-gop",
     "exit 1: a.mpg und b.mpg lassen sich nicht verbinden: nur einer der beiden hat GOP-Timecodes. "
     "Der Vorgang wird abgebrochen."},
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sampled = true;
#else
constexpr bool Sampled = false;
#endif

// A join of these few MB takes well under a second.
constexpr int CpuSeconds = 20;

struct TRow {
  std::string Id;  // producer/cut
  TSeamCut Cut;
  std::string Earlier, Later;  // the recordings the parts come from
};

struct TResult {
  bool Passed = false;
  std::string Outcome;
};

const char* Promise(TExpect expect) {
  switch (expect) {
    case TExpect::Joins:
      return "exit 0 with the original";
    case TExpect::JoinsOrUnproven:
      return "exit 0 with the original, or exit 4";
    case TExpect::Refused:
      return "exit 1";
    case TExpect::NeverWrongBytes:
      return "exit 1 or 4, or exit 0 with the original";
    case TExpect::NeverProven:
      return "exit 1 or 4";
  }
  return "";
}

// The line that says why the tool refused or warned, the parts' folder left out.
std::string Reason(const TCliResult& r, const std::string& folder) {
  std::istringstream in(r.Out + r.Err);
  std::string reason, last;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    last = line;
    if (reason.empty() && (line.find("abgebrochen") != std::string::npos ||
                           line.find("Warnung") != std::string::npos))
      reason = line;
  }
  if (reason.empty()) reason = last;
  for (std::size_t at; (at = reason.find(folder + "/")) != std::string::npos;)
    reason.erase(at, folder.size() + 1);
  return reason;
}

TResult RunRow(const TRow& row) {
  TTempDir dir;
  const std::string a = dir.File("a.mpg"), b = dir.File("b.mpg"), target = dir.File("joined.mpg");
  CopyRange(row.Earlier, 0, row.Cut.AEnd, a);
  CopyRange(row.Later, row.Cut.BBegin, std::filesystem::file_size(row.Later), b);
  const TCliResult r = RunCliWithin({"join", "-v", "-o", target, a, b}, CpuSeconds);

  bool original = false;
  std::string outcome = "exit " + std::to_string(r.ExitCode);
  if (r.ExitCode == 0 || r.ExitCode == 4) {
    const bool same = row.Earlier == row.Later && std::filesystem::exists(target);
    const auto joined = same ? std::filesystem::file_size(target) : 0;
    const auto whole = std::filesystem::file_size(row.Earlier);
    original = same && joined == whole && ReadAll(target) == ReadAll(row.Earlier);
    if (original)
      outcome += ", the original";
    else if (same)
      outcome +=
          ", not the original (" +
          (joined == whole
               ? std::string("same size")
               : std::to_string(static_cast<long long>(joined) - static_cast<long long>(whole)) +
                     " bytes") +
          ")";
  }
  if (r.ExitCode == 128 + SIGXCPU || r.ExitCode == 128 + SIGKILL)
    outcome += ": hangs, killed after " + std::to_string(CpuSeconds) + " s of CPU time";
  else if (r.ExitCode != 0)
    outcome += ": " + Reason(r, dir.Path());

  bool passed = false;
  switch (row.Cut.Expect) {
    case TExpect::Joins:
      passed = r.ExitCode == 0 && original;
      break;
    case TExpect::JoinsOrUnproven:
      passed = (r.ExitCode == 0 && original) || r.ExitCode == 4;
      break;
    case TExpect::Refused:
      passed = r.ExitCode == 1;
      break;
    case TExpect::NeverWrongBytes:
      passed = (r.ExitCode == 0 && original) || r.ExitCode == 1 || r.ExitCode == 4;
      break;
    case TExpect::NeverProven:
      passed = r.ExitCode == 1 || r.ExitCode == 4;
      break;
  }
  return {passed, outcome};
}

// As a C++ string literal's content.
std::string Escaped(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Runs `job(i)` for i in [0, count) on a few threads.
template <class TJob>
void InParallel(std::size_t count, TJob job) {
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (std::size_t i; (i = next++) < count;) job(i);
    });
  for (auto& thread : pool) thread.join();
}

}  // namespace

TEST(CliSeamTable, EveryCutOfEveryProducerKeepsThePromise) {
  const auto& producers = SeamProducers();
  std::vector<TProduced> media(producers.size());
  TProduced otherFilm;
  std::vector<std::string> errors(producers.size() + 1);
  InParallel(producers.size() + 1, [&](std::size_t i) {
    try {
      if (i < producers.size())
        media[i] = Produce(producers[i]);
      else
        otherFilm = Produce(OtherFilmProducer());
    } catch (const std::exception& e) {
      errors[i] = e.what();
    }
  });
  for (const std::string& error : errors) ASSERT_EQ(error, "");

  std::vector<TRow> rows;
  for (std::size_t i = 0; i < producers.size(); ++i) {
    const TProducer& producer = producers[i];
    if (media[i].Path.empty()) {
      std::printf("%s: rows left out, the producer is %s\n", producer.Name.c_str(),
                  media[i].Missing.c_str());
      continue;
    }
    const TStreamLayout layout = ReadLayout(media[i].Path, producer.Container);
    const bool cbr = producer.Name == "ffmpeg-ts-cbr";
    for (const TSeamCut& cut : PlanCuts(layout, producer.Container, cbr))
      rows.push_back({producer.Name + "/" + cut.Name, cut, media[i].Path, media[i].Path});
    if (producer.Name == "ffmpeg-dvd" && !otherFilm.Path.empty())
      for (TSeamCut cut : PlanTwoFilmCuts(layout))
        rows.push_back({producer.Name + "/" + cut.Name, cut, media[i].Path, otherFilm.Path});
  }

  // MORLINT_SEAM_ROWS=text keeps only the rows whose id holds it, to look at one fault.
  if (const char* only = std::getenv("MORLINT_SEAM_ROWS"))
    std::erase_if(rows, [&](const TRow& r) { return r.Id.find(only) == std::string::npos; });

  // The sanitizers look for faults of memory, which every producer and kind
  // of cut still meets in a third of the rows; all of them run in the plain build.
  if (Sampled) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rows.size(); i += 3) rows[kept++] = rows[i];
    rows.resize(kept);
  }

  std::vector<TResult> results(rows.size());
  InParallel(rows.size(), [&](std::size_t i) { results[i] = RunRow(rows[i]); });

  int passed = 0, known = 0, unexpected = 0, failed = 0;
  std::string failures, newFaults;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TRow& row = rows[i];
    const TResult& result = results[i];
    const auto fault = KnownFaults.find(row.Id);
    std::string verdict;
    if (result.Passed && fault == KnownFaults.end()) {
      ++passed;
      verdict = "passed";
    } else if (result.Passed) {
      ++passed;
      ++unexpected;
      verdict = "passed, UNEXPECTEDLY: no longer a known fault";
    } else if (fault != KnownFaults.end() && fault->second == result.Outcome) {
      ++known;
      verdict = "known fault";
    } else {
      ++failed;
      verdict = "FAILED";
      failures += "  " + row.Id + ": expected " + Promise(row.Cut.Expect) + ", got " +
                  result.Outcome + "\n";
      newFaults += "    {\"" + row.Id + "\", \"" + Escaped(result.Outcome) + "\"},\n";
    }
    std::printf("%-58s %s (%s) [a: 0..%llu, b: %llu..]\n", row.Id.c_str(), verdict.c_str(),
                result.Outcome.c_str(), static_cast<unsigned long long>(row.Cut.AEnd),
                static_cast<unsigned long long>(row.Cut.BBegin));
  }
  std::printf(
      "Seam table: %zu rows, %d passed, %d known-failing, %d unexpectedly passing, %d failed\n",
      rows.size(), passed, known, unexpected, failed);
  for (const auto& [id, symptom] : KnownFaults)
    if (!std::getenv("MORLINT_SEAM_ROWS") && !Sampled &&
        std::none_of(rows.begin(), rows.end(), [&](const TRow& r) { return r.Id == id; }))
      std::printf("known fault without a row here: %s\n", id.c_str());
  EXPECT_EQ(failed, 0) << "Rows that break the promise:\n"
                       << failures << "As known faults:\n"
                       << newFaults;
}
