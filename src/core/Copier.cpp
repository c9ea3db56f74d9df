#include "Copier.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "FileIO.h"
#include "Gemein.h"

namespace {

constexpr std::size_t BlockSize = 2048;

// The block loop of one entry. Blocks are handed over in spans straight from
// the read buffer; each span is written with one call, then its blocks are
// accounted one by one (gauge, event pass, end of the loop) as if each had
// been written on its own.
class TEntryCopy {
 public:
  TEntryCopy(TWriteFile& target, THost& host, const TTimecodes& entry, bool isLast)
      : Target(target),
        Host(host),
        IsLast(isLast),
        LastPos(entry.LastPos),
        BlockStart(entry.StartPos) {}

  // `count` bytes read from BlockStart on: whole blocks, or the file's final
  // short block. False once the entry's loop has ended.
  bool Blocks(const std::uint8_t* data, std::size_t count) {
    // The block whose read passes LastPos is the final one; it is cut after LastPos.
    const bool final = !IsLast && BlockStart + count > LastPos;
    const std::size_t wanted =
        !final ? count
               : (LastPos >= BlockStart ? static_cast<std::size_t>(LastPos - BlockStart + 1) : 0);
    const std::size_t accepted = wanted > 0 ? Target.Write(data, wanted) : 0;

    for (std::size_t offset = 0;; offset += BlockSize) {
      const std::size_t got = std::min(BlockSize, wanted - std::min(wanted, offset));
      const std::size_t put = std::min(got, accepted - std::min(accepted, offset));
      Host.Gauge().AddProgress(static_cast<std::int64_t>(got / 1024));
      Host.ProcessMessages();
      if (put != got) Failed = true;
      if (got == 0 || put != got) return false;
      if (final && offset + got >= wanted) return false;
      if (offset + BlockSize >= count) break;
    }
    BlockStart += count;
    return true;
  }

  // The read at the end of the file returns nothing: one empty block ends the loop.
  void EndOfFile() {
    Host.Gauge().AddProgress(0);
    Host.ProcessMessages();
    // A range may end at the file's end only when LastPos is that end (the next
    // part then gives the byte at LastPos); a file that has become shorter than
    // its range leaves a hole in the target.
    if (!IsLast && BlockStart < LastPos) Failed = true;
  }

  bool Failed = false;

 private:
  TWriteFile& Target;
  THost& Host;
  const bool IsLast;
  const std::uint64_t LastPos;
  std::uint64_t BlockStart;
};

// Copies one entry's range; false when a block was not written in full or the
// file ended before the range did.
bool CopyEntry(TWriteFile& target, THost& host, const TTimecodes& entry, bool isLast) {
  TReadFile source(entry.FileName);
  source.Seek(entry.StartPos);
  const std::uint64_t rangeEnd = isLast ? FileSizeBytes(entry.FileName) : entry.LastPos;
  host.LogLine(entry.FileName + " - Byte " + std::to_string(entry.StartPos) + " bis " +
               std::to_string(rangeEnd));

  TEntryCopy copy(target, host, entry, isLast);
  std::array<std::uint8_t, BlockSize> gathered;
  for (;;) {
    if (source.AtEnd()) {
      copy.EndOfFile();
      break;
    }
    const std::size_t whole = source.Available() / BlockSize * BlockSize;
    if (whole > 0) {
      const std::uint8_t* data = source.Data();
      source.Skip(whole);
      if (!copy.Blocks(data, whole)) break;
      continue;
    }
    // A block that runs over the end of the buffer, or the file's last bytes.
    std::size_t got = 0;
    while (got < BlockSize && !source.AtEnd()) {
      const std::size_t take = std::min(BlockSize - got, source.Available());
      std::copy_n(source.Data(), take, gathered.data() + got);
      source.Skip(take);
      got += take;
    }
    if (!copy.Blocks(gathered.data(), got)) break;
  }
  source.Close();
  return !copy.Failed;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool TargetIsASource(const std::string& target, const TSources& sources) {
  struct stat targetStat {};
  if (::stat(target.c_str(), &targetStat) != 0) return false;  // not there yet
  for (const TTimecodes& entry : sources) {
    struct stat sourceStat {};
    if (::stat(entry.FileName.c_str(), &sourceStat) == 0 && SameFile(targetStat, sourceStat))
      return true;
  }
  return false;
}

TCopyOutcome CopySources(const TSession& session, THost& host) {
  const std::string targetName = session.TargetFile;
  if (targetName.empty()) {
    host.LogLine("Keine Zieldatei angegeben. Der Vorgang wird abgebrochen.");
    return TCopyOutcome::TargetRefused;
  }
  // Creating the target empties it, so it must not be one of the sources.
  if (TargetIsASource(targetName, session.Sources)) {
    host.LogLine("Die Zieldatei ist eine der Quelldateien. Der Vorgang wird abgebrochen.");
    return TCopyOutcome::TargetRefused;
  }

  TWriteFile target(targetName);
  bool allWritten = true;
  const std::size_t count = session.Sources.size();
  for (std::size_t i = 0; i < count; ++i) {
    // A short write ends this entry's loop only; the next entry is still tried.
    if (!CopyEntry(target, host, session.Sources[i], i + 1 == count)) allWritten = false;
  }
  if (!target.Close()) allWritten = false;

  host.LogLine(allWritten ? "Kopieren abgeschlossen."
                          : "Beim Kopieren ist ein Fehler aufgetreten.");
  return allWritten ? TCopyOutcome::Completed : TCopyOutcome::CopyFailed;
}
