/*
 * Tests CopyRanges, which copies a join plan's byte ranges from the source parts into a target and
 * reports progress through the host, and NarrateCopyEnd, which logs the outcome. The Copy helper
 * finishes a plan as the join does, marking the last range to run to its file's end, then copies
 * and narrates. TStepRecorder turns the host's stop checks into per-block byte counts, which show
 * data moving in blocks of 2048 bytes. The cases cover block edges, parts that shrank, a full
 * disk, offsets past 4 GiB and a source that cannot be opened. They also check that a failed copy
 * leaves the target as it was.
 */
#include "core/commands/Copier.h"
#include "core/text/JoinNarrator.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "core/io/Error.h"
#include "core/io/FileSize.h"
#include "support/SyntheticStream.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

using namespace morlint;

namespace {

// Last is inclusive and the range does not run to the end. Copy turns the final range into one
// that does.
TCopyRange Range(const std::string& file, std::uint64_t first, std::uint64_t last) {
  return {file, first, last, false, nullptr};
}

// Ranges and a target, as the join hands them to the copier.
struct TCopyJob {
  TJoinPlan Ranges;
  std::string TargetFile;
};

// The last range runs to the end of its file, as the join plans it.
TJoinOutcome Copy(const TCopyJob& job, THost& host) {
  TJoinPlan plan = job.Ranges;
  // Setting ToEnd and Last here lets every test give 0 as the last range's end.
  plan.back().ToEnd = true;
  plan.back().Last = FileSizeBytes(plan.back().FileName);
  // The report carries the plan so NarrateCopyEnd can describe the copy. Its outcome is what this
  // helper returns.
  TJoinReport report;
  report.Plan = plan;
  report.Outcome = CopyRanges(plan, job.TargetFile, host, report);
  NarrateCopyEnd(report, host);
  return report.Outcome;
}

std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::uint64_t begin,
                                std::uint64_t end) {
  // The end is clamped to the vector's size, so a slice may be asked to run past the data.
  return {bytes.begin() + static_cast<std::ptrdiff_t>(begin),
          bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(end, bytes.size()))};
}

// Records the bytes that each block adds to the progress: the copier looks at
// the stop once per block, right after it reports the block.
struct TStepRecorder {
  explicit TStepRecorder(TRecordingHost& host) : Host(host) {
    Host.OnStopCheck = [this] {
      // Done only grows as blocks are reported, so each difference is what one block added since
      // the previous check.
      Steps.push_back(static_cast<std::int64_t>(Host.Done - Seen));
      Seen = Host.Done;
    };
  }
  TRecordingHost& Host;
  std::vector<std::int64_t> Steps;
  std::uint64_t Seen = 0;
};

std::vector<std::string> DirEntries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(CopyRanges, CopiesEachRangeInBlocksAndReportsTheBytesOfEach) {
  struct TCase {
    const char* What;
    std::size_t FileSize;
    std::uint64_t First, Last;
    bool IsLast;
    std::uint64_t Copied;             // bytes that reach the target
    std::vector<std::int64_t> Steps;  // bytes reported per block
  };
  // With blocks of 2048 and Last inclusive, 0 to 5000 is 5001 bytes, copied as 2048+2048+905. 0 to
  // 4096 spills one byte into a third block. A to-end range from 1000 in a 5000-byte file copies
  // 4000 bytes, then makes one read that finds nothing and reports 0.
  const TCase cases[] = {
      {"0 to 5000: two full blocks and one of 905", 9000, 0, 5000, false, 5001, {2048, 2048, 905}},
      {"LastPos inside the first block", 9000, 100, 1500, false, 1401, {1401}},
      {"LastPos on the last byte of a block", 9000, 0, 4095, false, 4096, {2048, 2048}},
      {"LastPos on the first byte of a block", 9000, 0, 4096, false, 4097, {2048, 2048, 1}},
      {"last before first: one empty block", 9000, 500, 400, false, 0, {0}},
      {"last entry: to the end, then a read of nothing",
       5000,
       1000,
       0,
       true,
       4000,
       {2048, 1952, 0}},
      {"last entry ending on a block edge", 5096, 1000, 0, true, 4096, {2048, 2048, 0}},
      {"a range reaching the end of its file stops there",
       5000,
       1000,
       5000,
       false,
       4000,
       {2048, 1952, 0}},
  };
  for (const TCase& c : cases) {
    TTempDir dir;
    const auto bytes = MakeGopStream(c.FileSize, {}, 7);
    TCopyJob job;
    job.TargetFile = dir.File("out.mpg");
    const std::string file = dir.Write("a.mpg", bytes);
    // The case's entry, and one beside it that adds one empty block.
    const TCopyRange entry = Range(file, c.First, c.Last);
    // The companion entry contributes one extra step of 0. It sits before the case's entry when
    // the case is the last one, and after it otherwise, where Copy makes it a to-end range
    // starting at the file's end.
    if (c.IsLast)
      job.Ranges = {Range(file, 1, 0), entry};  // last before first
    else
      job.Ranges = {entry, Range(file, c.FileSize, 0)};  // starts at the end

    TRecordingHost host;
    TStepRecorder steps(host);
    EXPECT_EQ(Copy(job, host), TJoinOutcome::Completed) << c.What;
    ASSERT_FALSE(steps.Steps.empty());
    std::vector<std::int64_t> ours = steps.Steps;
    // The last check comes before the rename, with nothing copied since.
    ASSERT_EQ(ours.back(), 0) << c.What;
    ours.pop_back();
    // Removes the companion's empty step from its side, leaving only the case's own blocks.
    ours.erase(c.IsLast ? ours.begin() : ours.end() - 1);
    EXPECT_EQ(ours, c.Steps) << c.What;
    // Copied counts bytes from First, so the target must equal exactly that stretch of the source.
    EXPECT_EQ(ReadAll(job.TargetFile), Slice(bytes, c.First, c.First + c.Copied)) << c.What;
  }
}

TEST(CopyRanges, APartShorterThanItsRangeIsACopyError) {
  struct TCase {
    std::size_t FileSize;
    std::uint64_t LastPos;
    TJoinOutcome Outcome;
  };
  // Last is 6000 here, yet a 6000-byte file still completes, since a range may end at its file's
  // end. A file one byte shorter, or shorter still, has shrunk, and the copy fails.
  const TCase cases[] = {
      {6000, 6000, TJoinOutcome::Completed},   // ends right after its last header
      {5999, 6000, TJoinOutcome::CopyFailed},  // lost a byte since the survey
      {4096, 6000, TJoinOutcome::CopyFailed},
      {0, 6000, TJoinOutcome::CopyFailed},
  };
  for (const TCase& c : cases) {
    TTempDir dir;
    const auto a = MakeGopStream(c.FileSize, {}, 1);
    TCopyJob job;
    job.Ranges = {Range(dir.Write("a.mpg", a), 0, c.LastPos),
                  Range(dir.Write("b.mpg", MakeGopStream(3000, {}, 2)), 10, 0)};
    job.TargetFile = dir.File("out.mpg");
    TRecordingHost host;
    EXPECT_EQ(Copy(job, host), c.Outcome) << c.FileSize;
    // The first two lines are the two range lines, and the rest is what NarrateCopyEnd logged.
    const std::vector<std::string> tail(host.Lines.begin() + 2, host.Lines.end());
    if (c.Outcome == TJoinOutcome::Completed) {
      EXPECT_EQ(tail, std::vector<std::string>{"Kopieren abgeschlossen."});
      // b contributes 3000 - 10 = 2990 bytes, from offset 10 to its end.
      EXPECT_EQ(FileSizeBytes(job.TargetFile), c.FileSize + 2990);
    } else {
      EXPECT_EQ(tail, (std::vector<std::string>{
                          "Beim Kopieren ist ein Fehler aufgetreten.",
                          dir.File("a.mpg") + ": Versuch hinter dem Dateiende zu lesen"}))
          << c.FileSize;
      // Neither the target nor any temporary file is left in the folder after the failure.
      EXPECT_EQ(DirEntries(dir.Path()), (std::vector<std::string>{"a.mpg", "b.mpg"}));
    }
  }
}

TEST(CopyRanges, LogsEveryEntryWithItsRangeAndTheOutcome) {
  TTempDir dir;
  const auto a = MakeGopStream(3000000, {}, 1);
  const auto b = MakeGopStream(20000000, {}, 2);
  TCopyJob job;
  job.Ranges = {Range(dir.Write("a.mpg", a), 12345, 2500000),
                Range(dir.Write("b.mpg", b), 1000009, 0)};
  job.TargetFile = dir.File("out.mpg");
  TRecordingHost host;
  ASSERT_EQ(Copy(job, host), TJoinOutcome::Completed);

  EXPECT_EQ(host.Lines, (std::vector<std::string>{
                            dir.File("a.mpg") + " - Byte 12345 bis 2500000",
                            dir.File("b.mpg") + " - Byte 1000009 bis 20000000",
                            "Kopieren abgeschlossen.",
                        }));
  // Last is inclusive, so a is sliced up to 2500001, exclusive: 2487656 bytes.
  auto expected = Slice(a, 12345, 2500001);
  const auto tail = Slice(b, 1000009, b.size());
  // 20000000 - 1000009 = 18999991 bytes from b's start offset to its end.
  EXPECT_EQ(tail.size(), 18999991u);
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(ReadAll(job.TargetFile), expected);
  // Against the size the plan announces, which counts the range to the end
  // one byte longer than it holds; a completed copy shows all of it.
  EXPECT_EQ(host.Total, (2500000 + 1 - 12345) + (20000000 + 1 - 1000009));
  // Total is 2487656 + 18999992 = 21487648, one more than the 21487647 bytes written, and Done
  // still reaches it.
  EXPECT_EQ(host.Done, host.Total);
}

TEST(CopyRanges, ReplacesAnExistingTargetAndReadsReadOnlySources) {
  TTempDir dir;
  const auto a = MakeGopStream(7000, {}, 1);
  const std::string aPath = dir.Write("a.mpg", a);
  // A read-only source must still be readable, and it must be left unchanged.
  ASSERT_EQ(::chmod(aPath.c_str(), 0444), 0);
  // The existing 50000-byte target must end up holding only the 2000 copied bytes, with none of
  // its longer old content left.
  const std::string target = dir.Write("out.mpg", MakeGopStream(50000, {}, 9));
  TCopyJob job;
  job.Ranges = {Range(aPath, 0, 999), Range(aPath, 6000, 0)};
  job.TargetFile = target;
  TRecordingHost host;
  ASSERT_EQ(Copy(job, host), TJoinOutcome::Completed);
  auto expected = Slice(a, 0, 1000);
  const auto tail = Slice(a, 6000, 7000);
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(ReadAll(target), expected);
  EXPECT_EQ(ReadAll(aPath), a);
}

namespace {
// Lets the target grow only to `limit` bytes: writes past it come back short,
// as on a full disk.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t limit) {
    ::getrlimit(RLIMIT_FSIZE, &Saved);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. Ignoring the
    // signal makes the write fail or come back short instead.
    OldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit lower = Saved;
    lower.rlim_cur = limit;
    // Active is false when the lower limit could not be set, and the tests assert it before
    // relying on the limit.
    Active = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
  }
  // Restores the saved limit and handler, so the limit holds only while the object lives.
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &Saved);
    ::signal(SIGXFSZ, OldHandler);
  }
  bool Active = false;

 private:
  rlimit Saved{};
  sighandler_t OldHandler;
};
}  // namespace

TEST(CopyRanges, AFullDiskIsReportedAndEveryEntryIsStillTried) {
  TTempDir dir;
  const std::string aPath = dir.Write("a.mpg", MakeGopStream(10000, {}, 1));
  const std::string bPath = dir.Write("b.mpg", MakeGopStream(10000, {}, 2));
  TCopyJob job;
  job.Ranges = {Range(aPath, 0, 8000), Range(bPath, 0, 0)};
  job.TargetFile = dir.File("out.mpg");
  TRecordingHost host;
  TStepRecorder steps(host);
  TJoinOutcome outcome;
  {
    TFileSizeLimit limit(0);  // no byte fits, as on a full disk
    ASSERT_TRUE(limit.Active);
    // The limit is lifted when this block ends, before the results are checked.
    outcome = Copy(job, host);
  }
  // No step of 0 follows the two blocks, so a failed copy makes no final check the way a completed
  // one does.
  EXPECT_EQ(outcome, TJoinOutcome::CopyFailed);
  // Both range lines appear even though the first entry already failed, and the error names the
  // target with the file-size message.
  EXPECT_EQ(host.Lines,
            (std::vector<std::string>{aPath + " - Byte 0 bis 8000", bPath + " - Byte 0 bis 10000",
                                      "Beim Kopieren ist ein Fehler aufgetreten.",
                                      job.TargetFile + ": Die Datei darf nicht größer werden"}));
  // Each entry's loop ends with its first block, which the disk refused.
  EXPECT_EQ(steps.Steps, (std::vector<std::int64_t>{2048, 2048}));
}

TEST(CopyRanges, AWriteCutShortEndsTheEntryAtThatBlock) {
  TTempDir dir;
  const auto a = MakeGopStream(3000000, {}, 1);
  const std::string aPath = dir.Write("a.mpg", a);
  const std::string bPath = dir.Write("b.mpg", MakeGopStream(50000, {}, 2));
  TCopyJob job;
  job.Ranges = {Range(aPath, 0, 2000000), Range(bPath, 0, 0)};
  // The target already holds 1000 bytes, and after the failure it still holds exactly those.
  const auto previous = MakeGopStream(1000, {}, 3);
  job.TargetFile = dir.Write("out.mpg", previous);
  TRecordingHost host;
  TStepRecorder steps(host);
  TJoinOutcome outcome;
  {
    // 10000 bytes is four whole blocks of 2048 (8192) and 1808 bytes of a fifth.
    TFileSizeLimit limit(10000);
    ASSERT_TRUE(limit.Active);
    outcome = Copy(job, host);
  }
  EXPECT_EQ(outcome, TJoinOutcome::CopyFailed);
  const std::vector<std::string> tail(host.Lines.end() - 2, host.Lines.end());
  EXPECT_EQ(tail,
            (std::vector<std::string>{"Beim Kopieren ist ein Fehler aufgetreten.",
                                      job.TargetFile + ": Die Datei darf nicht größer werden"}));
  // Four blocks went in whole, the fifth only in part; b got nothing.
  EXPECT_EQ(steps.Steps, (std::vector<std::int64_t>{2048, 2048, 2048, 2048, 2048, 2048}));
  // Each refused or short block still reports 2048, so the six steps are a's five blocks and b's
  // first. The target keeps its old bytes, and no temporary file remains.
  EXPECT_EQ(ReadAll(job.TargetFile), previous);
  EXPECT_EQ(DirEntries(dir.Path()), (std::vector<std::string>{"a.mpg", "b.mpg", "out.mpg"}));
}

TEST(CopyRanges, PositionsBeyondFourGibibytesAreExact) {
  TTempDir dir;
  // Just past 4 GiB, so the offsets need 64 bits. The file is sparse, so the bytes outside its GOP
  // header read as zeros.
  const std::uint64_t size = (std::uint64_t{1} << 32) + 20000;
  const std::string big = dir.File("big.mpg");
  WriteSparseGopFile(big, size, {{(std::uint64_t{1} << 32) + 50, "01:00:00.00"}});
  const auto piece = MakeGopStream(64, {{0, "01:00:00.00"}});
  TCopyJob job;
  const std::uint64_t header = (std::uint64_t{1} << 32) + 50;
  // The first range covers header to header+9, which is 10 bytes. The second runs from header+60
  // to the end of the file.
  job.Ranges = {Range(big, header, header + 9), Range(big, header + 60, 0)};
  job.TargetFile = dir.File("out.mpg");
  TRecordingHost host;
  ASSERT_EQ(Copy(job, host), TJoinOutcome::Completed);
  // 4294967296 + 50 = 4294967346. The to-end range's Last is the file size, 4294987296.
  EXPECT_EQ(host.Lines[0], big + " - Byte 4294967346 bis 4294967355");
  EXPECT_EQ(host.Lines[1], big + " - Byte 4294967406 bis 4294987296");
  auto expected = Slice(piece, 0, 10);
  const auto rest = Slice(piece, 60, 64);
  expected.insert(expected.end(), rest.begin(), rest.end());
  // After the 64-byte piece the rest is zeros, for 10 + (20000 - 50 - 60) = 19900 bytes in all.
  expected.resize(10 + (size - header - 60), 0);
  EXPECT_EQ(ReadAll(job.TargetFile), expected);
}

TEST(CopyRanges, ASourceThatCannotBeOpenedRaisesAndLeavesTheTargetAsItWas) {
  TTempDir dir;
  const auto a = MakeGopStream(5000, {}, 1);
  const std::string aPath = dir.Write("a.mpg", a);
  const auto previous = MakeGopStream(700, {}, 3);
  TCopyJob job;
  // The first range names a real file, and the second names a file that does not exist.
  job.Ranges = {Range(aPath, 0, 2999), Range(dir.File("gone.mpg"), 10, 0)};
  job.TargetFile = dir.Write("out.mpg", previous);
  TRecordingHost host;
  try {
    Copy(job, host);
    ADD_FAILURE() << "no error";
  } catch (const TError& e) {
    // The failure is thrown rather than returned as CopyFailed, and it carries the errno code and
    // the source's name.
    EXPECT_EQ(e.Code(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(e.FileName(), dir.File("gone.mpg"));
  }
  // No line is logged for the missing source and no outcome is narrated, because Copy never
  // returns.
  EXPECT_EQ(host.Lines, std::vector<std::string>{aPath + " - Byte 0 bis 2999"});
  EXPECT_EQ(ReadAll(job.TargetFile), previous);
  // The target keeps its old bytes, and no temporary file is left in the folder.
  EXPECT_EQ(DirEntries(dir.Path()), (std::vector<std::string>{"a.mpg", "out.mpg"}));
}
