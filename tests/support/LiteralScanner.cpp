#include "support/LiteralScanner.h"

#include <cerrno>
#include <cstdio>
#include <optional>

#include "core/io/Error.h"
#include "core/io/FileIO.h"
#include "core/mpeg/ProgramMap.h"
#include "core/mpeg/VideoPayload.h"

namespace morlint {

namespace literal {

std::string ByteToHex(std::uint8_t b) {
  static const char table[] = "0123456789ABCDEF";
  std::string text;
  text += table[b / 16];
  text += table[b % 16];
  return text;
}

std::string ByteToBits(std::uint8_t b) {
  std::string text;
  for (int weight = 128; weight >= 1; weight /= 2) text += (b & weight) ? '1' : '0';
  return text;
}

int BitsToInt(const std::string& bits) {
  int value = 0;
  int weight = 1;
  for (std::size_t i = bits.size(); i-- > 0;) {
    if (bits[i] == '1') value += weight;
    weight *= 2;
  }
  return value;
}

namespace {

const std::string GopPrefixWindow = "000001";
constexpr std::uint8_t GopValue = 0xB8;

// What a read at the end raises, as the rules put it; the scans catch it.
struct TReadBeyondEnd {};

// The source opened for reading: a position over the bytes. A file that is
// not there or cannot be opened raises as the core's files do. A program or
// transport stream is read as the bytes of its video stream, which the core's
// container layer gives (held against ffmpeg's own elsewhere); the rules
// below apply to them as to a bare file.
class TFile {
 public:
  explicit TFile(const TSource& source) : Bytes(source.Bytes) {
    if (source.Access == TAccess::Absent) ThrowSystemError(ENOENT, source.FileName);
    if (source.Access == TAccess::Unreadable) ThrowSystemError(EACCES, source.FileName);
    if (source.FileName.empty() || Bytes.empty()) return;
    Reader = std::make_unique<TReadFile>(source.FileName);
    const TContainer container = DetectContainer(*Reader);
    if (container == TContainer::Bare) {
      Reader.reset();
      return;
    }
    if (container == TContainer::TransportStream188 ||
        container == TContainer::TransportStream192) {
      const TStreamInfo video = ReadProgramMap(*Reader, PacketSizeOf(container)).Video();
      NoGopVideo = video.Pid >= 0 && !CarriesGopHeaders(video.StreamType);
    }
    Payload = OpenVideoPayload(*Reader, container);
    Cursor = std::make_unique<TPayloadCursor>(*Payload);
  }
  bool InContainer() const { return Cursor != nullptr; }
  // A transport stream whose PMT names H.264 or HEVC video: it holds no GOP
  // header, and the survey does not read it for one.
  bool NoGopVideo = false;
  bool AtEnd() { return Cursor ? Cursor->AtEnd() : Position >= Bytes.size(); }
  std::uint8_t Read() {
    if (AtEnd()) throw TReadBeyondEnd();
    if (!Cursor) return Bytes[Position++];
    std::uint8_t b = 0;
    Cursor->ReadByte(b);
    return b;
  }
  void Seek(std::uint64_t position) {
    if (Cursor)
      Cursor->Seek(position);
    else
      Position = position;
  }
  // The offset just after the byte read last.
  std::uint64_t After() const { return Cursor ? Cursor->Position() : Position; }
  // The offset of the next byte to be read (the end of the file at its end).
  // The video bytes end before the file does where the container layer finds
  // no footing again; there too nothing is left to read.
  std::uint64_t Next() {
    if (!Cursor) return Position;
    return Cursor->AtEnd() ? Bytes.size() : Cursor->Position();
  }

 private:
  const std::vector<std::uint8_t>& Bytes;
  std::uint64_t Position = 0;
  std::unique_ptr<TReadFile> Reader;
  std::unique_ptr<TVideoPayload> Payload;
  std::unique_ptr<TPayloadCursor> Cursor;
};

struct TTimecodeFields {
  int Hours = 0, Minutes = 0, Seconds = 0, Pictures = 0;
  bool Marker = true;
  // Fields no GOP header holds: in a container, such bytes only look like one.
  bool Impossible() const {
    return !Marker || Hours > 23 || Minutes > 59 || Seconds > 59 || Pictures > 59;
  }
  TTimecode Value() const { return {Hours, Minutes, Seconds, Pictures, false}; }
  std::string Text() const {
    char text[32];
    std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d.%.2d", Hours, Minutes, Seconds, Pictures);
    return text;
  }
};

// The state one scan keeps: the current byte, the window and the bit buffer.
class TScan {
 public:
  void Open(const TSource& source) { File.emplace(source); }

  void Begin() {
    Window.clear();
    Bits.clear();
    B = 0;
  }

  void WindowStep() {
    if (Window.size() >= 8) Window.erase(0, 4);
    if (Window.size() >= 6) Window.erase(0, 2);
    B = File->Read();
    Window += ByteToHex(B);
  }

  // True when the start code met is a GOP start code. Raises at the end.
  bool StrictHunt() {
    while (Window != GopPrefixWindow) WindowStep();
    B = File->Read();
    Window += ByteToHex(B);
    return B == GopValue;
  }

  // A hunt that reads no value byte at or after `limit`: false when it met no
  // start code before; `gop` tells whether the one met is a GOP start code.
  bool BoundedHunt(std::uint64_t limit, bool& gop) {
    while (File->Next() < limit && Window != GopPrefixWindow) WindowStep();
    if (File->Next() >= limit) return false;
    B = File->Read();
    Window += ByteToHex(B);
    gop = B == GopValue;
    return true;
  }

  bool EndAwareHunt() {
    while (!File->AtEnd() && Window != GopPrefixWindow) WindowStep();
    bool read = false;
    if (!File->AtEnd()) {
      B = File->Read();
      Window += ByteToHex(B);
      read = true;
    }
    return read && B == GopValue;
  }

  // Cuts the first `fieldCount` fields (6 or 8). False when the file ended
  // before a field was complete.
  bool CutFields(int fieldCount, TTimecodeFields& fields) {
    static const int Widths[8] = {1, 5, 6, 1, 6, 6, 1, 1};
    Bits.clear();
    Passed = false;
    std::string read;
    for (int field = 0; field < fieldCount; ++field) {
      const std::size_t width = static_cast<std::size_t>(Widths[field]);
      while (Bits.size() < width && !File->AtEnd()) {
        B = File->Read();
        Bits += ByteToBits(B);
        read += ByteToHex(B);
      }
      if (Bits.size() < width) return false;
      const int value = BitsToInt(Bits.substr(0, width));
      Bits.erase(0, width);
      if (field == 3) fields.Marker = value == 1;
      if (field == 1) fields.Hours = value;
      if (field == 2) fields.Minutes = value;
      if (field == 4) fields.Seconds = value;
      if (field == 5) fields.Pictures = value;
    }
    Passed = File->InContainer() && fields.Impossible();
    // Bytes that were no header are data: the window holds the last two.
    if (Passed) Window = read.substr(read.size() - 4);
    return true;
  }

  // The last header cut was passed over: its fields are impossible in a container.
  bool Passed = false;

  std::optional<TFile> File;

 private:
  std::uint8_t B = 0;
  std::string Window;
  std::string Bits;
};

// End-aware hunts to the end; every header met becomes the last one.
bool TailPass(TScan& scan, TSourceEntry& entry) {
  bool met = false;
  while (!scan.File->AtEnd()) {
    if (scan.EndAwareHunt()) {
      TTimecodeFields fields;
      if (scan.CutFields(8, fields) && !scan.Passed) {
        entry.LastPos = scan.File->After();
        entry.LastTimecode = fields.Value();
        met = true;
      }
    }
  }
  return met;
}

// Bounded hunts: the headers whose start code begins before `until`; every
// header met becomes the last one.
bool WidenedPass(TScan& scan, TSourceEntry& entry, std::uint64_t until) {
  bool met = false;
  bool gop = false;
  while (scan.BoundedHunt(until + 3, gop)) {
    TTimecodeFields fields;
    if (gop && scan.CutFields(8, fields) && !scan.Passed) {
      entry.LastPos = scan.File->After();
      entry.LastTimecode = fields.Value();
      met = true;
    }
  }
  return met;
}

}  // namespace

TSourceEntry SurveySource(const TSource& source, THost& /*host*/) {
  TSourceEntry entry;
  entry.FileName = source.FileName;
  entry.FirstPos = 0;
  entry.LastPos = 0;

  TScan scan;
  scan.Begin();
  scan.Open(source);  // a file that cannot be opened raises
  if (scan.File->NoGopVideo) return entry;
  try {
    bool found = false;
    while (!scan.File->AtEnd() && !found) {
      if (scan.StrictHunt()) {
        TTimecodeFields fields;
        const bool cut = scan.CutFields(6, fields);
        if (cut && scan.Passed) continue;
        found = true;
        if (cut) {
          entry.FirstPos = scan.File->After();
          entry.FirstTimecode = fields.Value();
        }
      }
    }
  } catch (const TReadBeyondEnd&) {
    entry.Status = TSurveyStatus::EndedEarly;
  }

  // The window and the bit buffer stay as the first pass left them.
  const std::uint64_t size = source.Bytes.size() / 1024 * 1024;
  if (size > 400000) scan.File->Seek(size - 400000);

  bool met = TailPass(scan, entry);

  // No header in the tail: windows twice, four times ... as long, but never
  // before the first header. Each scans, with an empty window, only the bytes
  // before the window scanned last: the headers whose start code begins there.
  if (size > 400000 && entry.FirstPos != 0) {
    const std::uint64_t firstHeader = entry.FirstPos - 8;
    std::uint64_t scanned = size - 400000;
    for (std::uint64_t span = 800000; !met && scanned > firstHeader; span *= 2) {
      std::uint64_t start = size > span ? size - span : 0;
      if (start < firstHeader) start = firstHeader;
      scan.Begin();
      scan.File->Seek(start);
      met = WidenedPass(scan, entry, scanned);
      scanned = start;
    }
  }

  // One GOP header is the first and the last. A sought file is read again
  // from its start: a window that began inside a packet passed over the
  // bytes after that header.
  if (entry.FirstTimecode && !entry.LastTimecode) {
    if (size > 400000) {
      scan.Begin();
      scan.File->Seek(0);
      TailPass(scan, entry);
    }
    if (!entry.LastTimecode) {
      entry.LastTimecode = entry.FirstTimecode;
      entry.LastPos = entry.FirstPos;
    }
  }
  return entry;
}

std::uint64_t FindTimecode(const TSource& source, const std::string& wanted, THost& host) {
  std::uint64_t result = 0;
  std::uint64_t logged = 0, passedOver = 0;
  TScan scan;
  scan.Begin();
  scan.Open(source);  // a file that cannot be opened raises
  try {
    bool matched = false;
    while (!scan.File->AtEnd() && !matched) {
      if (scan.StrictHunt()) {
        TTimecodeFields fields;
        if (!scan.CutFields(6, fields)) break;  // header cut off by the end: the scan ends
        if (scan.Passed) continue;
        const std::string text = fields.Text();
        // The first 1000 time codes and every match are logged, the others counted.
        if (text == wanted || logged < 1000) {
          host.LogLine("Gefunden: " + text);
          ++logged;
        } else {
          ++passedOver;
        }
        if (text == wanted) {
          result = scan.File->After() + 1;
          host.LogLine("");
          matched = true;
        }
      }
    }
  } catch (const TReadBeyondEnd&) {
    result = 0;
  }
  if (passedOver > 0)
    host.LogLine("… " + std::to_string(passedOver) + " weitere Timecodes übergangen.");
  return result;
}

}  // namespace literal

}  // namespace morlint
