#include "support/LiteralScanner.h"

#include <cstdio>
#include <optional>

#include "core/Errors.h"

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

// The source opened for reading: a position over the bytes, a read at the end
// raises "read beyond the end of the file".
class TFile {
 public:
  explicit TFile(const TSource& source) : Bytes(source.Bytes) {
    if (source.Access != TAccess::Readable) throw EInOutError(IoAccessDenied);
  }
  bool AtEnd() const { return Position >= Bytes.size(); }
  std::uint8_t Read() {
    if (AtEnd()) throw EInOutError(IoReadBeyondEnd);
    return Bytes[Position++];
  }
  void Seek(std::uint64_t position) { Position = position; }
  std::uint64_t Position = 0;

 private:
  const std::vector<std::uint8_t>& Bytes;
};

struct TTimecodeFields {
  int Hours = 0, Minutes = 0, Seconds = 0, Pictures = 0;
  std::string Text() const {
    char text[32];
    std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d.%.2d", Hours, Minutes, Seconds, Pictures);
    return text;
  }
};

// The state one scan keeps: the current byte, the window and the bit buffer.
class TScan {
 public:
  explicit TScan(THost& host) : Host(host) {}

  void Open(const TSource& source) { File.emplace(source); }
  bool IsOpen() const { return File.has_value(); }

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
    Host.ProcessMessages();
    return B == GopValue;
  }

  bool EndAwareHunt() {
    while (!File->AtEnd() && Window != GopPrefixWindow) WindowStep();
    bool read = false;
    if (!File->AtEnd()) {
      B = File->Read();
      Window += ByteToHex(B);
      read = true;
    }
    Host.ProcessMessages();
    return read && B == GopValue;
  }

  // Cuts the first `fieldCount` fields (6 or 8). False when the file ended
  // before a field was complete.
  bool CutFields(int fieldCount, TTimecodeFields& fields) {
    static const int Widths[8] = {1, 5, 6, 1, 6, 6, 1, 1};
    Bits.clear();
    for (int field = 0; field < fieldCount; ++field) {
      const std::size_t width = static_cast<std::size_t>(Widths[field]);
      while (Bits.size() < width && !File->AtEnd()) {
        B = File->Read();
        Bits += ByteToBits(B);
      }
      if (Bits.size() < width) return false;
      const int value = BitsToInt(Bits.substr(0, width));
      Bits.erase(0, width);
      if (field == 1) fields.Hours = value;
      if (field == 2) fields.Minutes = value;
      if (field == 4) fields.Seconds = value;
      if (field == 5) fields.Pictures = value;
    }
    return true;
  }

  std::optional<TFile> File;

 private:
  THost& Host;
  std::uint8_t B = 0;
  std::string Window;
  std::string Bits;
};

}  // namespace

TSourceEntry SurveySource(const TSource& source, THost& host) {
  TSourceEntry entry;
  entry.FileName = source.FileName;
  entry.FirstTimecode = "Kein";
  entry.FirstPos = 0;
  entry.LastTimecode = "Kein";
  entry.LastPos = 0;
  if (source.Access == TAccess::Absent) return entry;

  TScan scan(host);
  try {
    scan.Begin();
    host.ProcessMessages();
    scan.Open(source);
    bool found = false;
    while (!scan.File->AtEnd() && !found) {
      if (scan.StrictHunt()) {
        found = true;
        TTimecodeFields fields;
        if (scan.CutFields(6, fields)) {
          entry.FirstPos = scan.File->Position;
          entry.FirstTimecode = fields.Text();
        }
      }
    }
  } catch (...) {
    entry.FirstTimecode = "";
  }
  if (!scan.IsOpen()) return entry;

  // The window and the bit buffer stay as the first pass left them.
  const std::uint64_t size = source.Bytes.size() / 1024 * 1024;
  if (size > 400000) scan.File->Seek(size - 400000);

  while (!scan.File->AtEnd()) {
    if (scan.EndAwareHunt()) {
      TTimecodeFields fields;
      if (scan.CutFields(8, fields)) {
        entry.LastPos = scan.File->Position;
        entry.LastTimecode = fields.Text();
      }
    }
  }
  return entry;
}

std::uint64_t FindTimecode(const TSource& source, const std::string& wanted, THost& host) {
  std::uint64_t result = 0;
  if (source.Access == TAccess::Absent) return 0;
  try {
    TScan scan(host);
    scan.Begin();
    host.ProcessMessages();
    scan.Open(source);
    bool matched = false;
    while (!scan.File->AtEnd() && !matched) {
      if (scan.StrictHunt()) {
        TTimecodeFields fields;
        if (!scan.CutFields(6, fields)) break;  // header cut off by the end: the scan ends
        const std::string text = fields.Text();
        host.LogLine("Gefunden: " + text);
        if (text == wanted) {
          result = scan.File->Position + 1;
          host.LogLine("");
          matched = true;
        }
      }
    }
  } catch (...) {
    result = 0;
  }
  return result;
}

}  // namespace literal

}  // namespace morlint
