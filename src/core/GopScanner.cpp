#include "core/GopScanner.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "core/FileIO.h"
#include "core/StartCodeScan.h"
#include "core/TimecodeText.h"

namespace morlint {

namespace {

constexpr std::uint8_t GopStartCodeValue = 0xB8;
// The survey's tail pass covers about this many bytes before the end.
constexpr std::uint64_t TailLength = 400000;

enum class THuntResult {
  GopStartCode,
  CleanEnd,   // the file ended right after the value byte of a start code
  EndOfFile,  // the file ended before a start code and its value byte were read
  Limit,      // the next value byte would lie at or after the hunt's limit
};

constexpr std::uint64_t NoLimit = ~std::uint64_t{0};

// One scan over one file. The start-code window of the byte-wise reading rules
// always holds the last bytes read (at most three when it is compared), except
// that the four header bytes after a GOP start code never enter it and that a
// seek does not empty it. All that matters of it for the next match is how many
// of its last two bytes are zero, and whether it already holds 00 00 01 with
// the value byte still unread. Those two facts are carried here, so the fast
// search over the buffer finds exactly the start codes the window would.
class TScanner {
 public:
  TScanner(TReadFile& file, THost& host) : mFile(file), mHost(host) {}

  // Moves past the value byte of the next GOP start code. Every start code met
  // on the way is one event pass, handed to the host once per buffer. Strict
  // hunt: the end of the file adds no pass. End-aware hunt: an end that comes
  // before a start code's value byte adds one. No value byte at or after
  // `limit` is read; the window is carried up to it.
  THuntResult Hunt(bool endAware, std::uint64_t limit = NoLimit) {
    long long passes = 0;
    while (!mFile.AtEnd()) {
      const std::uint64_t position = mFile.Position();
      if (position >= limit) return THuntResult::Limit;
      const std::uint8_t* data = mFile.Data();
      const std::size_t size =
          static_cast<std::size_t>(std::min<std::uint64_t>(mFile.Available(), limit - position));
      std::size_t from = 0;
      if (mWindowHoldsPrefix) {  // data[0] is the value byte of the start code held
        mWindowHoldsPrefix = false;
        ++passes;
        if (data[0] == GopStartCodeValue) return FoundGop(1, passes);
        mTrailingZeros = data[0] == 0 ? 1 : 0;
        mEndsWithValue = true;
        from = 1;
      }
      const TBufferScan scan = ScanBuffer(data, from, size, mTrailingZeros);
      passes += static_cast<long long>(scan.StartCodes);
      if (scan.GopValueAt != TBufferScan::NoGop) return FoundGop(scan.GopValueAt + 1, passes);
      if (from < size) mEndsWithValue = scan.EndsWithValue;
      mWindowHoldsPrefix = scan.EndsInPrefix;
      mTrailingZeros = scan.EndsInPrefix ? 0 : scan.TrailingZeros;
      mFile.Skip(size);
      PassEvents(mHost, passes);
      passes = 0;
    }
    if (mEndsWithValue) return THuntResult::CleanEnd;
    if (endAware) PassEvents(mHost);
    return THuntResult::EndOfFile;
  }

  // Reads the four header bytes after a GOP start code and returns the time-code
  // text; nothing when the file ends inside the header.
  std::optional<std::string> CutTimecode() {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint8_t b = 0;
      if (!mFile.ReadByte(b)) return std::nullopt;
      bits = bits << 8 | b;
    }
    // drop-frame 1, hours 5, minutes 6, marker 1, seconds 6, pictures 6 bits
    return FormatTimecode(static_cast<int>(bits >> 26 & 0x1F), static_cast<int>(bits >> 20 & 0x3F),
                          static_cast<int>(bits >> 13 & 0x3F), static_cast<int>(bits >> 7 & 0x3F));
  }

 private:
  THuntResult FoundGop(std::size_t consumed, long long passes) {
    mFile.Skip(consumed);
    mTrailingZeros = 0;
    mEndsWithValue = true;
    PassEvents(mHost, passes);
    return THuntResult::GopStartCode;
  }

  TReadFile& mFile;
  THost& mHost;
  int mTrailingZeros = 0;           // of the window's last two bytes
  bool mWindowHoldsPrefix = false;  // the window is exactly 00 00 01
  bool mEndsWithValue = false;      // the last byte consumed was a start code's value byte
};

// End-aware hunts to the end of the file, or to the GOP start codes whose
// value byte lies before `limit`; every GOP header met replaces the last one of
// the entry. True when one was met.
bool ScanToEnd(TScanner& scanner, TReadFile& file, TSourceEntry& entry,
               std::uint64_t limit = NoLimit) {
  bool met = false;
  while (file.Position() < limit && !file.AtEnd()) {
    if (scanner.Hunt(true, limit) != THuntResult::GopStartCode) continue;
    if (auto timecode = scanner.CutTimecode()) {
      entry.LastPos = file.Position();
      entry.LastTimecode = *timecode;
      met = true;
    }
  }
  return met;
}

}  // namespace

TSourceEntry SurveySource(const std::string& fileName, THost& host) {
  TSourceEntry entry{fileName, NoTimecode, 0, NoTimecode, 0, {}, {}};
  PassEvents(host);
  TReadFile file(fileName);
  entry.Identity = file.Identity();
  TScanner scanner(file, host);
  // First pass: the first GOP header. A file that ends before a start code's
  // value byte has an empty first time code (the described survey's "failed").
  bool found = false;
  while (!found && !file.AtEnd()) {
    const THuntResult hunt = scanner.Hunt(false);
    if (hunt == THuntResult::EndOfFile) {
      entry.FirstTimecode.clear();
      break;
    }
    if (hunt == THuntResult::GopStartCode) {
      found = true;
      if (auto timecode = scanner.CutTimecode()) {
        entry.FirstPos = file.Position();
        entry.FirstTimecode = *timecode;
      }
    }
  }

  // Tail pass, with the window as the first pass left it. The size is taken in
  // whole kilobytes, so only files of 400,384 bytes or more are sought.
  const std::uint64_t roundedSize = file.Size() / 1024 * 1024;
  const bool sought = roundedSize > TailLength;
  std::uint64_t scannedFrom = sought ? roundedSize - TailLength : 0;
  if (sought) file.Seek(scannedFrom);
  const bool tailMet = ScanToEnd(scanner, file, entry);

  // At high rates or with long GOPs the last header may lie further back: the
  // tail window doubles backwards until it meets a header or reaches the first
  // one. Each widening scans only the bytes before the part already scanned,
  // from an empty window, and takes the headers whose start code begins there
  // (finishing one that straddles the boundary); all after was scanned and
  // held none. Each byte is read about once, however far back the header lies.
  if (sought && entry.FirstPos != 0 && !tailMet) {
    const std::uint64_t firstHeader = entry.FirstPos - 8;
    bool met = false;
    for (std::uint64_t span = 2 * TailLength; !met && scannedFrom > firstHeader; span *= 2) {
      const std::uint64_t start =
          std::max(roundedSize > span ? roundedSize - span : 0, firstHeader);
      file.Seek(start);
      TScanner widened(file, host);
      met = ScanToEnd(widened, file, entry, scannedFrom + 3);
      scannedFrom = start;
    }
  }
  file.Close();
  return entry;
}

struct TTimecodeSearch::TState {
  TState(const std::string& fileName, THost& host) : File(fileName), Scanner(File, host) {}
  TState(const TOpenFile& file, THost& host) : File(file), Scanner(File, host) {}
  TReadFile File;
  TScanner Scanner;
};

TTimecodeSearch::TTimecodeSearch(const std::string& fileName, const std::string& wanted,
                                 THost& host)
    : mFileName(fileName), mWanted(wanted), mHost(host) {}

TTimecodeSearch::TTimecodeSearch(const TOpenFile& file, const std::string& wanted, THost& host)
    : mFileName(file.Name()), mOpen(&file), mWanted(wanted), mHost(host) {}

TTimecodeSearch::~TTimecodeSearch() = default;

std::uint64_t TTimecodeSearch::Next() {
  if (mEnded) return 0;
  if (!mState) {
    PassEvents(mHost);
    mState = mOpen ? std::make_unique<TState>(*mOpen, mHost)
                   : std::make_unique<TState>(mFileName, mHost);
  }
  TReadFile& file = mState->File;
  while (!file.AtEnd()) {
    const THuntResult hunt = mState->Scanner.Hunt(false);
    if (hunt == THuntResult::EndOfFile) break;  // read beyond the end: no match
    if (hunt != THuntResult::GopStartCode) continue;
    const auto timecode = mState->Scanner.CutTimecode();
    if (!timecode) break;  // header cut off by the end of the file
    const bool match = *timecode == mWanted;
    if (match || mLogged < MaxLoggedTimecodes) {
      mHost.LogLine("Gefunden: " + *timecode);
      ++mLogged;
    } else {
      ++mPassedOver;
    }
    if (match) {
      mHost.LogLine("");
      return file.Position() + 1;
    }
  }
  return End();
}

std::uint64_t TTimecodeSearch::End() {
  mEnded = true;
  if (mState) {
    std::unique_ptr<TState> state = std::move(mState);
    state->File.Close();
  }
  return 0;
}

std::uint64_t FindTimecode(const std::string& fileName, const std::string& wanted, THost& host) {
  TTimecodeSearch search(fileName, wanted, host);
  const std::uint64_t found = search.Next();
  if (found != 0) search.Close();
  search.LogPassedOver();
  return found;
}

void TTimecodeSearch::Close() {
  if (!mEnded) End();
}

void TTimecodeSearch::LogPassedOver() {
  if (mPassedOver == 0) return;
  mHost.LogLine("… " + std::to_string(mPassedOver) + " weitere Timecodes übergangen.");
  mPassedOver = 0;
}

}  // namespace morlint
