// Joins of sparse parts of several GiB: the result is right past 4 GiB, and the
// memory a join takes does not grow with the size of its files. Label "long".

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "core/commands/Commands.h"
#include "core/commands/RunJoin.h"
#include "core/io/FileSize.h"
#include "core/model/Sources.h"
#include "support/SyntheticStream.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

using namespace morlint;

namespace {

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
constexpr std::uint64_t GiB = std::uint64_t{1} << 30;

std::vector<std::uint8_t> ReadAt(const std::string& path, std::uint64_t offset, std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  const int fd = ::open(path.c_str(), O_RDONLY);
  const ssize_t got = fd < 0 ? -1 : ::pread(fd, bytes.data(), count, static_cast<off_t>(offset));
  if (fd >= 0) ::close(fd);
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

// Two sparse parts of about `aSize` and `bSize` bytes: A from 00:00:00.00 to
// 01:00:00.00 (last header 300000 bytes before its end), B from 00:59:00.00,
// with the seam header at 1 MiB, to 02:00:00.00.
struct TSparsePair {
  TTempDir Dir;
  std::string APath = Dir.File("a.mpg"), BPath = Dir.File("b.mpg");
  std::uint64_t ASize, BSize;
  std::uint64_t ALastPos, BSeam = MiB + 9;

  TSparsePair(std::uint64_t aSize, std::uint64_t bSize) : ASize(aSize), BSize(bSize) {
    ALastPos = ASize - 300000 + 8;
    WriteSparseGopFile(APath, ASize, {{0, "00:00:00.00"}, {ASize - 300000, "01:00:00.00"}});
    WriteSparseGopFile(BPath, BSize,
                       {{0, "00:59:00.00"}, {MiB, "01:00:00.00"}, {BSize - 200000, "02:00:00.00"}});
  }

  TSession Added() const {
    TSession session;
    TRecordingHost quiet;
    AddSourceFile(session, BPath, quiet);
    AddSourceFile(session, APath, quiet);
    return session;
  }

  std::uint64_t JoinedSize() const { return ALastPos + 1 + BSize - BSeam; }
};

}  // namespace

TEST(LongLoad, TwoSparsePartsOverFiveGiBJoinRight) {
  TSparsePair pair(3 * GiB + 12345, 5 * GiB / 2 + 777);
  TSession session = pair.Added();
  ASSERT_TRUE(CheckSources(session.Sources));
  ASSERT_EQ(session.Sources[0].LastPos, pair.ALastPos);
  session.TargetFile = pair.Dir.File("film.mpg");
  TRecordingHost host;
  ASSERT_EQ(RunJoin(session, host), TJoinOutcome::Completed);

  const std::string& target = session.TargetFile;
  const std::uint64_t size = pair.JoinedSize();
  EXPECT_GT(size, 5 * GiB);
  EXPECT_EQ(FileSizeBytes(target), size);
  const std::uint64_t total = size + 1;  // the last range is counted one byte long
  for (const std::string& line :
       {"Byte: 0 bis " + std::to_string(pair.ALastPos),
        "Byte: " + std::to_string(pair.BSeam) + " bis " + std::to_string(pair.BSize),
        "Voraussichtliche Größe: " + std::to_string(total / 1024) + " kb",
        std::string("Kopieren abgeschlossen."),
        "Größe der erstellten Datei: " + std::to_string(size / 1024) + " kB"})
    EXPECT_NE(std::find(host.Lines.begin(), host.Lines.end(), line), host.Lines.end()) << line;
  EXPECT_EQ(host.Total, total);

  // The start, both sides of the seam, the 4 GiB mark and the end.
  constexpr std::size_t Span = 64 * 1024;
  const std::uint64_t seamInTarget = pair.ALastPos + 1;
  EXPECT_EQ(ReadAt(target, 0, Span), ReadAt(pair.APath, 0, Span));
  EXPECT_EQ(ReadAt(target, seamInTarget - Span, Span),
            ReadAt(pair.APath, seamInTarget - Span, Span));
  EXPECT_EQ(ReadAt(target, seamInTarget, Span), ReadAt(pair.BPath, pair.BSeam, Span));
  const std::uint64_t mark = 4 * GiB - Span / 2;
  EXPECT_EQ(ReadAt(target, mark, Span), ReadAt(pair.BPath, pair.BSeam + mark - seamInTarget, Span));
  EXPECT_EQ(ReadAt(target, size - 200000, Span), ReadAt(pair.BPath, pair.BSize - 200000, Span));
  EXPECT_EQ(ReadAt(target, size - Span, Span + 1), ReadAt(pair.BPath, pair.BSize - Span, Span));
}

namespace {

// Peak resident memory (KiB) of a child process that adds both parts and joins
// them into /dev/null (the target's page cache is no part of the process).
long PeakMemoryOfJoin(const TSparsePair& pair) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(1200);
    TSession session = pair.Added();
    // The survey, the search and the plan run whole; the copy's memory is the
    // same for every block, so it is stopped after 64 MiB rather than filling
    // the disk with the film.
    session.TargetFile = pair.Dir.File("film.mpg");
    TRecordingHost host;
    host.OnStopCheck = [&host] {
      if (host.Done >= 64 * 1024 * 1024) host.StopAtCheck = 0;
    };
    const bool right =
        CheckSources(session.Sources) && RunJoin(session, host) == TJoinOutcome::Stopped &&
        std::find(host.Lines.begin(), host.Lines.end(),
                  "Byte: " + std::to_string(pair.BSeam) + " bis " + std::to_string(pair.BSize)) !=
            host.Lines.end() &&
        !FileExists(session.TargetFile);
    ::_exit(right ? 0 : 1);
  }
  int status = 0;
  rusage usage{};
  EXPECT_EQ(::wait4(pid, &status, 0, &usage), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return usage.ru_maxrss;
}

}  // namespace

TEST(LongLoad, PeakMemoryOfAJoinDoesNotGrowWithTheFileSize) {
  long small = 0, large = 0;
  {
    const TSparsePair pair(1 * GiB, 1 * GiB);
    small = PeakMemoryOfJoin(pair);
  }
  {
    const TSparsePair pair(4 * GiB, 4 * GiB);
    large = PeakMemoryOfJoin(pair);
  }
  std::printf("peak memory of a join: %ld KiB for 2 x 1 GiB, %ld KiB for 2 x 4 GiB\n", small,
              large);
  // It does not grow with the parts; AddressSanitizer's shadow and
  // quarantine add their own, so the bound holds for the real build.
  EXPECT_LT(large, small + 4 * 1024);
#ifndef __SANITIZE_ADDRESS__
  constexpr long BoundKiB = 64 * 1024;
  EXPECT_LT(small, BoundKiB);
  EXPECT_LT(large, BoundKiB);
#endif
}
