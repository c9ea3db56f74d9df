#include "core/GopScanner.h"

#include <algorithm>
#include <experimental/simd>
#include <optional>

#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/FileSize.h"
#include "core/TimecodeText.h"

namespace morlint {

namespace {

constexpr std::uint8_t GopStartCodeValue = 0xB8;
// The survey's tail pass covers about this many bytes before the end.
constexpr std::uint64_t TailLength = 400000;

enum class THuntResult { GopStartCode, OtherStartCode, EndOfFile };

constexpr std::size_t NoPrefix = static_cast<std::size_t>(-1);

// Offset of the first 00 00 01 lying wholly inside data[0, size), or NoPrefix.
// Payload bytes 01 are common, so a search for whole prefixes over wide vectors
// stops far less often than a byte search for 01 would.
std::size_t FindPrefixIn(const std::uint8_t* data, std::size_t size) {
  std::size_t i = 0;
  namespace stdx = std::experimental;
  using TVector = stdx::native_simd<std::uint8_t>;
  constexpr std::size_t Width = TVector::size();
  const auto prefixAt = [data](std::size_t at) {
    const TVector first(data + at, stdx::element_aligned);
    const TVector second(data + at + 1, stdx::element_aligned);
    const TVector third(data + at + 2, stdx::element_aligned);
    return (first == 0) && (second == 0) && (third == 1);
  };
  for (; i + 2 * Width + 2 <= size; i += 2 * Width) {
    const auto low = prefixAt(i);
    const auto high = prefixAt(i + Width);
    if (stdx::none_of(low) && stdx::none_of(high)) continue;
    if (stdx::any_of(low)) return i + static_cast<std::size_t>(stdx::find_first_set(low));
    return i + Width + static_cast<std::size_t>(stdx::find_first_set(high));
  }
  for (; i + 2 < size; ++i)
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) return i;
  return NoPrefix;
}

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

  // Strict hunt: reaching the end before a start code and its value byte were
  // read counts as reading beyond the end (EndOfFile), and processes no events.
  // End-aware hunt: stops at the end and processes events in any case.
  THuntResult Hunt(bool endAware) {
    if (!FindStartCodePrefix()) {
      if (endAware) PassEvents(mHost);
      return THuntResult::EndOfFile;
    }
    std::uint8_t value = 0;
    if (!mFile.ReadByte(value)) {
      mWindowHoldsPrefix = true;
      if (endAware) PassEvents(mHost);
      return THuntResult::EndOfFile;
    }
    mTrailingZeros = value == 0 ? 1 : 0;
    PassEvents(mHost);
    return value == GopStartCodeValue ? THuntResult::GopStartCode : THuntResult::OtherStartCode;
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
  // Moves just past the next 00 00 01 (its 01 byte); false at the end of the file.
  bool FindStartCodePrefix() {
    if (mWindowHoldsPrefix) {
      mWindowHoldsPrefix = false;
      mTrailingZeros = 0;
      return true;
    }
    while (!mFile.AtEnd()) {
      const std::uint8_t* data = mFile.Data();
      const std::size_t size = mFile.Available();
      // A 01 among the first two bytes may complete zeros carried in the window.
      std::size_t end = NoPrefix;
      if (data[0] == 1 && mTrailingZeros >= 2)
        end = 1;
      else if (size >= 2 && data[0] == 0 && data[1] == 1 && mTrailingZeros >= 1)
        end = 2;
      else if (const std::size_t at = FindPrefixIn(data, size); at != NoPrefix)
        end = at + 3;
      if (end != NoPrefix) {
        mFile.Skip(end);
        mTrailingZeros = 0;
        return true;
      }
      int zeros = 0;
      while (zeros < 2 && static_cast<std::size_t>(zeros) < size && data[size - 1 - zeros] == 0)
        ++zeros;
      if (static_cast<std::size_t>(zeros) == size) zeros = std::min(2, zeros + mTrailingZeros);
      mTrailingZeros = zeros;
      mFile.Skip(size);
    }
    return false;
  }

  TReadFile& mFile;
  THost& mHost;
  int mTrailingZeros = 0;           // of the window's last two bytes
  bool mWindowHoldsPrefix = false;  // the window is exactly 00 00 01
};

}  // namespace

TSourceEntry SurveySource(const std::string& fileName, THost& host, TSurveyProblem* problem) {
  TSurveyProblem ignored = TSurveyProblem::None;
  TSurveyProblem& why = problem ? *problem : ignored;
  why = TSurveyProblem::None;
  TSourceEntry entry{fileName, NoTimecode, 0, NoTimecode, 0};
  if (!FileExists(fileName)) {
    why = TSurveyProblem::Missing;
    return entry;
  }

  std::optional<TReadFile> file;
  std::optional<TScanner> scanner;
  // First pass: every error here only marks the first time code as failed.
  bool unreadable = false;
  try {
    PassEvents(host);
    file.emplace(fileName);
    scanner.emplace(*file, host);
    bool found = false;
    while (!found && !file->AtEnd()) {
      const THuntResult hunt = scanner->Hunt(false);
      if (hunt == THuntResult::EndOfFile) {
        entry.FirstTimecode.clear();  // read beyond the end
        break;
      }
      if (hunt == THuntResult::GopStartCode) {
        found = true;
        if (auto timecode = scanner->CutTimecode()) {
          entry.FirstPos = file->Position();
          entry.FirstTimecode = *timecode;
        }
      }
    }
  } catch (const EMorlintError&) {
    entry.FirstTimecode.clear();
    unreadable = true;
  }
  if (!scanner) {
    why = TSurveyProblem::Unreadable;
    return entry;
  }

  // Tail pass, with the window as the first pass left it. The size is taken in
  // whole kilobytes, so only files of 400,384 bytes or more are sought.
  const std::uint64_t roundedSize = FileSizeKB(fileName) * 1024;
  if (roundedSize > TailLength) file->Seek(roundedSize - TailLength);
  while (!file->AtEnd()) {
    if (scanner->Hunt(true) != THuntResult::GopStartCode) continue;
    if (auto timecode = scanner->CutTimecode()) {
      entry.LastPos = file->Position();
      entry.LastTimecode = *timecode;
    }
  }
  file->Close();
  const bool timecodeMissing = entry.FirstTimecode.empty() || entry.FirstTimecode == NoTimecode ||
                               entry.LastTimecode == NoTimecode;
  if (timecodeMissing) why = unreadable ? TSurveyProblem::Unreadable : TSurveyProblem::NoGopHeader;
  return entry;
}

std::uint64_t FindTimecode(const std::string& fileName, const std::string& wanted, THost& host) {
  if (!FileExists(fileName)) return 0;
  std::uint64_t result = 0;
  std::optional<TReadFile> file;
  try {
    PassEvents(host);
    file.emplace(fileName);
    TScanner scanner(*file, host);
    while (!file->AtEnd()) {
      const THuntResult hunt = scanner.Hunt(false);
      if (hunt == THuntResult::EndOfFile) break;  // read beyond the end: no match
      if (hunt != THuntResult::GopStartCode) continue;
      const auto timecode = scanner.CutTimecode();
      if (!timecode) break;  // header cut off by the end of the file
      host.LogLine("Gefunden: " + *timecode);
      if (*timecode == wanted) {
        result = file->Position() + 1;
        host.LogLine("");
        break;
      }
    }
  } catch (const EMorlintError&) {
    result = 0;
  }
  if (file) file->Close();
  return result;
}

}  // namespace morlint
