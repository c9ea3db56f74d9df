#include "core/scan/GopScanner.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "core/io/BackWindows.h"
#include "core/io/FileIO.h"
#include "core/mpeg/Mpeg.h"
#include "core/mpeg/ProgramMap.h"
#include "core/mpeg/Timecode.h"
#include "core/mpeg/VideoHeaders.h"
#include "core/mpeg/VideoPayload.h"
#include "core/scan/StartCodeIndex.h"
#include "core/scan/StartCodeScan.h"

namespace morlint {

namespace {

// The survey's tail pass covers about this many bytes before the end.
constexpr std::uint64_t TailLength = 400000;

enum class THuntResult {
  GopStartCode,
  CleanEnd,   // the file ended right after the value byte of a start code
  EndOfFile,  // the file ended before a start code and its value byte were read
  Limit,      // the next value byte would lie at or after the hunt's limit
};

constexpr std::uint64_t NoLimit = ~std::uint64_t{0};

// The four header bytes after a GOP start code, cut into their time code.
struct TTimecodeCut {
  bool Complete = false;  // false: the file ended inside the header
  bool Possible = true;   // false: fields no GOP header holds (judged in containers only)
  TTimecode Timecode;
};

// One scan over one file. The start-code window of the byte-wise reading rules
// always holds the last bytes read (at most three when it is compared), except
// that the four header bytes after a GOP start code never enter it and that a
// seek does not empty it. All that matters of it for the next match is how many
// of its last two bytes are zero, and whether it already holds 00 00 01 with
// the value byte still unread. Those two facts are carried here, so the fast
// search over the buffer finds exactly the start codes the window would.
// In a program or transport stream the scan reads the video payload only, so a
// start code is one of the video; there a time code that no GOP header can
// hold marks bytes that only look like one.
class TScanner {
 public:
  // `file` hands out the payload of `part`, whose read buffer holds its runs.
  TScanner(TPayloadCursor& file, const TReadFile& part, THost& host, bool judgeTimecodes)
      : mFile(file), mPart(part), mHost(host), mJudgeTimecodes(judgeTimecodes) {}

  // Moves past the value byte of the next GOP start code. No value byte at or
  // after `limit` is read; the window is carried up to it. Looks at the stop
  // once for each buffer read and at the end of the file, however short the
  // runs of a container or the hunts between GOP headers are.
  THuntResult Hunt(std::uint64_t limit = NoLimit) {
    for (;;) {
      if (limit == NoLimit) PassOver();
      if (mFile.AtEnd()) break;
      if (mPart.BuffersFilled() != mCheckedBuffers) {
        mCheckedBuffers = mPart.BuffersFilled();
        CheckStop(mHost);
      }
      const std::uint64_t position = mFile.Position();
      if (position >= limit) return THuntResult::Limit;
      const std::uint8_t* data = mFile.Data();
      const std::size_t size =
          static_cast<std::size_t>(std::min<std::uint64_t>(mFile.Available(), limit - position));
      std::size_t from = 0;
      if (mWindowHoldsPrefix) {  // data[0] is the value byte of the start code held
        mWindowHoldsPrefix = false;
        if (data[0] == GopStartCode) return FoundGop(1);
        mTrailingZeros = data[0] == 0 ? 1 : 0;
        mEndsWithValue = true;
        from = 1;
      }
      const TBufferScan scan = ScanRun(data, from, size);
      if (scan.GopValueAt != TBufferScan::NoGop) return FoundGop(scan.GopValueAt + 1);
      if (from < size) mEndsWithValue = scan.EndsWithValue;
      mWindowHoldsPrefix = scan.EndsInPrefix;
      mTrailingZeros = scan.EndsInPrefix ? 0 : scan.TrailingZeros;
      mFile.Skip(size);
    }
    CheckStop(mHost);
    return mEndsWithValue ? THuntResult::CleanEnd : THuntResult::EndOfFile;
  }

  // Reads the four header bytes after a GOP start code and cuts the time code.
  TTimecodeCut CutTimecode() {
    std::uint8_t field[4];
    for (std::uint8_t& b : field)
      if (!mFile.ReadByte(b)) return {};
    const std::optional<TGopTimecode> timecode = CutGopTimecode(field, mJudgeTimecodes);
    if (!timecode) {
      // No header: its four bytes are data, whose last zeros a start code may follow.
      mTrailingZeros = field[3] != 0 ? 0 : field[2] != 0 ? 1 : 2;
      return {true, false, {}};
    }
    return {true, true, *timecode};
  }

  // For a search through a whole part: the GOP start codes of each read
  // buffer are marked once, with the wide compares over the whole buffer,
  // and each run of video bytes only looks them up; in a transport stream the
  // packets between are passed over (PassOver). The runs of a container are
  // short: the per-run work of a scan of each would cost more than the marking.
  void MarkEachBuffer(bool passOverPackets) {
    mMarking = true;
    mPassing = passOverPackets;
  }

 private:
  // The marks of the buffer in hand, made once a buffer.
  const TStartCodeIndex* Marks() {
    if (!mMarking) return nullptr;
    const TMarkedBuffer buffer{mPart.BuffersFilled(), mPart.BufferOffset(), mPart.BufferData(),
                               mPart.BufferFilled()};
    if (!(buffer == mMarked)) {
      mOwnMarks.Build(buffer.Data, buffer.Size);
      mMarked = buffer;
    }
    return &mOwnMarks;
  }

  TBufferScan ScanRun(const std::uint8_t* data, std::size_t from, std::size_t size) {
    const TStartCodeIndex* marks = Marks();
    if (marks != nullptr && marks->Covers(data, size))
      return ScanIndexed(*marks, data, from, size, mTrailingZeros);
    return ScanBuffer(data, from, size, mTrailingZeros);
  }

  // Where no zero is carried and no 00 00 01 is held, the packets after the
  // runs taken need no scan up to the next GOP start code marked.
  void PassOver() {
    if (!mPassing || mTrailingZeros != 0 || mWindowHoldsPrefix || !mFile.Drained() ||
        mPart.Available() == 0)
      return;
    const TStartCodeIndex* marks = Marks();
    if (marks == nullptr || !marks->Covers(mPart.Data(), mPart.Available())) return;
    const TPayloadRun last = mFile.PassOver(marks->ClearFrom(mPart.Data()));
    // Each ends in a byte that is neither 00 nor 01: no zero to carry.
    if (last.Size >= 4) mEndsWithValue = IsStartCode(last.Data + last.Size - 4);
  }

  THuntResult FoundGop(std::size_t consumed) {
    mFile.Skip(consumed);
    mTrailingZeros = 0;
    mEndsWithValue = true;
    return THuntResult::GopStartCode;
  }

  // Which filling of the read buffer was marked.
  struct TMarkedBuffer {
    std::uint64_t Fills = 0, Offset = 0;
    const std::uint8_t* Data = nullptr;
    std::size_t Size = 0;
    bool operator==(const TMarkedBuffer&) const = default;
  };

  TPayloadCursor& mFile;
  const TReadFile& mPart;
  THost& mHost;
  bool mJudgeTimecodes;
  bool mMarking = false;
  bool mPassing = false;
  TStartCodeIndex mOwnMarks;
  TMarkedBuffer mMarked;
  int mTrailingZeros = 0;             // of the window's last two bytes
  bool mWindowHoldsPrefix = false;    // the window is exactly 00 00 01
  bool mEndsWithValue = false;        // the last byte consumed was a start code's value byte
  std::uint64_t mCheckedBuffers = 0;  // the part's buffers read when the stop was looked at
};

// End-aware hunts to the end of the file, or to the GOP start codes whose
// value byte lies before `limit`; every GOP header met replaces the last one of
// the entry. True when one was met.
bool ScanToEnd(TScanner& scanner, TPayloadCursor& file, TSourceEntry& entry,
               std::uint64_t limit = NoLimit) {
  bool met = false;
  while (file.Position() < limit && !file.AtEnd()) {
    if (scanner.Hunt(limit) != THuntResult::GopStartCode) continue;
    const TTimecodeCut cut = scanner.CutTimecode();
    if (cut.Complete && cut.Possible) {
      entry.LastPos = file.Position();
      entry.LastTimecode = cut.Timecode;
      met = true;
    }
  }
  return met;
}

}  // namespace

TSourceEntry SurveySource(const std::string& fileName, THost& host) {
  TSourceEntry entry;
  entry.FileName = fileName;
  CheckStop(host);
  TReadFile part(fileName);
  entry.Identity = part.Identity();
  const TContainer container = DetectContainer(part);
  // Video that has no GOP headers is not read through for one.
  if (container == TContainer::TransportStream188 || container == TContainer::TransportStream192) {
    const TStreamInfo video = ReadProgramMap(part, PacketSizeOf(container)).Video();
    if (video.Pid >= 0 && !CarriesGopHeaders(video.StreamType)) return entry;
  }
  const std::unique_ptr<TVideoPayload> payload = OpenVideoPayload(part, container);
  TPayloadCursor file(*payload);
  const bool judge = container != TContainer::Bare;
  TScanner scanner(file, part, host, judge);
  // First pass: the first GOP header. A file that ends before a start code's
  // value byte has an empty first time code (a failed first pass).
  bool found = false;
  while (!found && !file.AtEnd()) {
    const THuntResult hunt = scanner.Hunt();
    if (hunt == THuntResult::EndOfFile) {
      entry.Status = TSurveyStatus::EndedEarly;
      break;
    }
    if (hunt == THuntResult::GopStartCode) {
      const TTimecodeCut cut = scanner.CutTimecode();
      if (!cut.Possible) continue;
      found = true;
      if (cut.Complete) {
        entry.FirstPos = file.Position();
        entry.FirstTimecode = cut.Timecode;
      }
    }
  }

  // Tail pass, with the window as the first pass left it. The size is taken in
  // whole kilobytes, so only files of 400,384 bytes or more are sought.
  const std::uint64_t roundedSize = part.Size() / 1024 * 1024;
  const bool sought = roundedSize > TailLength;
  const std::uint64_t scannedFrom = sought ? roundedSize - TailLength : 0;
  if (sought) file.Seek(scannedFrom);
  const bool tailMet = ScanToEnd(scanner, file, entry);

  // At high rates or with long GOPs the last header may lie further back: the
  // tail window doubles backwards until it meets a header or reaches the first
  // one. Each widening scans only the bytes before the part already scanned,
  // from an empty window, and takes the headers whose start code begins there
  // (finishing one that straddles the boundary); all after was scanned and
  // held none. Each byte is read about once, however far back the header lies.
  if (sought && entry.FirstPos != 0 && !tailMet) {
    const std::uint64_t firstHeader = entry.FirstPos - GopHeaderLength;
    bool met = false;
    for (TBackWindows windows(scannedFrom, TailLength, firstHeader); !met && windows.More();) {
      const TWindow window = windows.Next();
      file.Seek(window.From);
      TScanner widened(file, part, host, judge);
      met = ScanToEnd(widened, file, entry, window.To + 3);
    }
  }
  // A part with one GOP header ends with the one it begins with. Where a
  // window began inside a packet, the stretch from that header to the next
  // packet start was passed over: the part is read from its start again.
  if (entry.FirstTimecode && !entry.LastTimecode) {
    if (sought) {
      file.Seek(0);
      TScanner again(file, part, host, judge);
      ScanToEnd(again, file, entry);
    }
    if (!entry.LastTimecode) {
      entry.LastTimecode = entry.FirstTimecode;
      entry.LastPos = entry.FirstPos;
    }
  }
  part.Close();
  return entry;
}

// A search reads alone: a second thread that read and marked every other
// buffer measured slower, whole processes on real program and transport
// streams, on two processors and on eight, and took more processor time;
// once the scan only looks up marks, reading is most of the work, and the
// system's copying did not go faster from two threads.
struct TTimecodeSearch::TState {
  TState(const std::string& fileName, THost& host)
      : File(fileName), Scanner(Cursor, File, host, Judge) {
    MarkEachBuffer();
  }
  TState(const TOpenFile& file, THost& host) : File(file), Scanner(Cursor, File, host, Judge) {
    MarkEachBuffer();
  }
  void MarkEachBuffer() {
    if (!WideMarkingAvailable()) return;
    const bool packets =
        Container == TContainer::TransportStream188 || Container == TContainer::TransportStream192;
    Scanner.MarkEachBuffer(packets);
    if (packets) Cursor.TakeSingly();
  }
  TReadFile File;
  const TContainer Container = DetectContainer(File);
  const bool Judge = Container != TContainer::Bare;
  const std::unique_ptr<TVideoPayload> Payload = OpenVideoPayload(File, Container);
  TPayloadCursor Cursor{*Payload};
  TScanner Scanner;
};

TTimecodeSearch::TTimecodeSearch(const std::string& fileName,
                                 const std::optional<TTimecode>& wanted, THost& host)
    : mFileName(fileName), mWanted(wanted), mHost(host) {}

TTimecodeSearch::TTimecodeSearch(const TOpenFile& file, const std::optional<TTimecode>& wanted,
                                 THost& host)
    : mFileName(file.Name()), mOpen(&file), mWanted(wanted), mHost(host) {}

TTimecodeSearch::~TTimecodeSearch() = default;

std::uint64_t TTimecodeSearch::Next() {
  if (mEnded) return 0;
  if (!mState) {
    CheckStop(mHost);
    mState = mOpen ? std::make_unique<TState>(*mOpen, mHost)
                   : std::make_unique<TState>(mFileName, mHost);
  }
  TPayloadCursor& file = mState->Cursor;
  while (!file.AtEnd()) {
    const THuntResult hunt = mState->Scanner.Hunt();
    if (hunt == THuntResult::EndOfFile) break;  // read beyond the end: no match
    if (hunt != THuntResult::GopStartCode) continue;
    const TTimecodeCut cut = mState->Scanner.CutTimecode();
    if (!cut.Complete) break;  // header cut off by the end of the file
    if (!cut.Possible) continue;
    const bool match = mWanted && SamePicture(cut.Timecode, *mWanted);
    if (match || mLogged < MaxLoggedTimecodes) {
      if (mListener)
        mListener(cut.Timecode, match);
      else
        mMet.push_back(cut.Timecode);
      ++mLogged;
    } else {
      ++mPassedOver;
    }
    if (match) return file.Position() + 1;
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

TTimecodeFound FindTimecode(const std::string& fileName, const std::optional<TTimecode>& wanted,
                            THost& host, TTimecodeSearch::TListener listener) {
  TTimecodeSearch search(fileName, wanted, host);
  search.Listen(std::move(listener));
  TTimecodeFound found;
  found.Position = search.Next();
  if (found.Position != 0) search.Close();
  found.Met = search.TakeMet();
  found.PassedOver = search.PassedOver();
  return found;
}

void TTimecodeSearch::Close() {
  if (!mEnded) End();
}

std::vector<TTimecode> TTimecodeSearch::TakeMet() { return std::exchange(mMet, {}); }

}  // namespace morlint
