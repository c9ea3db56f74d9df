#include "support/ScanOracle.h"

#include "core/io/Error.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/mpeg/Timecode.h"
#include "core/scan/GopScanner.h"
#include "core/text/TimecodeText.h"
#include "support/LiteralScanner.h"
#include "support/TestHost.h"
#include "support/TimecodeText.h"

namespace morlint {

namespace {

// From 400,384 bytes on the survey seeks; the spread files lie around that size.
constexpr std::size_t SpreadSizeFrom = 400384 - 1536;
constexpr std::size_t SpreadSizeRange = 3072;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// "" when `run` returns normally, else the message of what it raised.
std::string ErrorOf(const std::function<void()>& run) {
  try {
    run();
    return "";
  } catch (const TError& e) {
    // Why a file cannot be opened is the file layer's; the rules only raise.
    return "raised for " + e.FileName();
  } catch (const std::exception& e) {
    return std::string("raised: ") + e.what();
  } catch (...) {
    return "raised something that is no std::exception";
  }
}

template <typename T>
void CompareValue(std::ostringstream& diff, const std::string& what, const T& real,
                  const T& literal) {
  if (real == literal) return;
  diff << what << ": scanner " << real << ", literal model " << literal << "\n";
}

void CompareText(std::ostringstream& diff, const std::string& what, const std::string& real,
                 const std::string& literal) {
  if (real == literal) return;
  diff << what << ": scanner " << Quoted(real) << ", literal model " << Quoted(literal) << "\n";
}

void CompareHosts(std::ostringstream& diff, const std::string& what, const TRecordingHost& real,
                  const TRecordingHost& literal) {
  CompareValue(diff, what + " log line count", real.Lines.size(), literal.Lines.size());
  const std::size_t common = std::min(real.Lines.size(), literal.Lines.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (real.Lines[i] == literal.Lines[i]) continue;
    CompareText(diff, what + " log line " + std::to_string(i + 1), real.Lines[i], literal.Lines[i]);
    break;
  }
}

std::string TimecodeOfHeaderBytes(const std::uint8_t* b) {
  const std::uint32_t v =
      std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
  return FormatTimecode({static_cast<int>(v >> 26 & 31), static_cast<int>(v >> 20 & 63),
                         static_cast<int>(v >> 13 & 63), static_cast<int>(v >> 7 & 63), false});
}

bool IsSpread(const std::uint8_t* data, std::size_t size) {
  return size >= 3 && (data[0] & 0xE0) == 0xE0;
}

// The file as the literal model sees it.
literal::TSource LiteralSourceOf(const std::string& path) {
  literal::TSource source;
  source.FileName = path;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    source.Access = literal::TAccess::Absent;
    return source;
  }
  std::ifstream in(path, std::ios::binary);
  if (!S_ISREG(st.st_mode) || !in) {
    source.Access = literal::TAccess::Unreadable;
    return source;
  }
  source.Bytes.resize(static_cast<std::size_t>(st.st_size));
  in.read(reinterpret_cast<char*>(source.Bytes.data()), static_cast<std::streamsize>(st.st_size));
  source.Bytes.resize(static_cast<std::size_t>(in.gcount()));
  return source;
}

}  // namespace

std::vector<std::uint8_t> SourceBytesFor(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  const std::uint8_t control = data[0];
  const std::uint8_t* body = data + 1;
  std::size_t count = size - 1;
  if (!IsSpread(data, size)) return {body, body + count};

  const std::size_t total =
      SpreadSizeFrom + (std::size_t{body[0]} << 8 | body[1]) % SpreadSizeRange;
  body += 2;
  count = std::min(count - 2, total);
  std::vector<std::uint8_t> source(total, 0);
  switch (control & 3) {
    case 0:
      break;  // zeros: they feed the start-code window right up to the seek
    case 1:
      std::fill(source.begin(), source.end(), 0xFF);
      break;
    case 2:  // the input over and over: many GOP headers in the tail pass
      for (std::size_t i = 0; count > 0 && i < total; ++i) source[i] = body[i % count];
      break;
    case 3:  // start codes of another kind every 64 bytes
      for (std::size_t i = 0; i + 4 <= total; i += 64) {
        source[i + 2] = 0x01;
        source[i + 3] = 0xBA;
      }
      break;
  }
  // The first half at the start, where the tail pass's seek lands (offset 384
  // or 1408); the second half at the end.
  const std::size_t head = count / 2;
  std::copy(body, body + head, source.begin());
  std::copy(body + head, body + count, source.end() - static_cast<std::ptrdiff_t>(count - head));
  return source;
}

std::vector<std::string> WantedTimecodesFor(const std::uint8_t* data, std::size_t size,
                                            const std::vector<std::uint8_t>& source) {
  std::vector<std::string> wanted;
  // A spread file is mostly filler: searching it all again for texts that
  // never match would only slow the fuzzer down.
  if (!IsSpread(data, size)) wanted = {size > 0 && data[0] & 1 ? "Kein" : ""};
  std::vector<std::size_t> headers;
  for (std::size_t i = 0; i + 8 <= source.size(); ++i)
    if (source[i] == 0 && source[i + 1] == 0 && source[i + 2] == 1 && source[i + 3] == 0xB8)
      headers.push_back(i);
  if (!headers.empty() && size > 0)
    wanted.push_back(TimecodeOfHeaderBytes(&source[headers[data[size - 1] % headers.size()] + 4]));
  if (size >= 5 && !IsSpread(data, size)) wanted.push_back(TimecodeOfHeaderBytes(data + 1));

  return wanted;
}

std::string CompareScansOfFile(const std::string& path, const std::vector<std::string>& wanted,
                               bool alsoSurveyed) {
  std::ostringstream diff;

  const literal::TSource source = LiteralSourceOf(path);
  TSourceEntry real, modelled;
  TRecordingHost realHost, literalHost;
  const std::string realError = ErrorOf([&] { real = SurveySource(path, realHost); });
  const std::string literalError =
      ErrorOf([&] { modelled = literal::SurveySource(source, literalHost); });
  CompareText(diff, "survey outcome", realError, literalError);
  CompareText(diff, "FileName", real.FileName, modelled.FileName);
  CompareText(diff, "FirstTimecode", FirstTimecodeText(real), FirstTimecodeText(modelled));
  CompareValue(diff, "FirstPos", real.FirstPos, modelled.FirstPos);
  CompareText(diff, "LastTimecode", LastTimecodeText(real), LastTimecodeText(modelled));
  CompareValue(diff, "LastPos", real.LastPos, modelled.LastPos);
  CompareHosts(diff, "survey", realHost, literalHost);

  // The seams a join would look for, then the texts asked for.
  std::vector<std::string> searches;
  if (alsoSurveyed) searches = {FirstTimecodeText(modelled), LastTimecodeText(modelled)};
  searches.insert(searches.end(), wanted.begin(), wanted.end());
  std::vector<std::string> unique;
  for (const std::string& text : searches)
    if (std::find(unique.begin(), unique.end(), text) == unique.end()) unique.push_back(text);

  for (const std::string& text : unique) {
    const std::string what = "search for " + Quoted(text);
    std::uint64_t realResult = 0, literalResult = 0;
    TRecordingHost realSearch, literalSearch;
    const std::string realSearchError =
        ErrorOf([&] { realResult = FindTimecode(path, text, realSearch); });
    const std::string literalSearchError =
        ErrorOf([&] { literalResult = literal::FindTimecode(source, text, literalSearch); });
    CompareText(diff, what + " outcome", realSearchError, literalSearchError);
    CompareValue(diff, what + " result", realResult, literalResult);
    CompareHosts(diff, what, realSearch, literalSearch);
  }
  return diff.str();
}

std::string CompareScansOfInput(const std::uint8_t* data, std::size_t size,
                                const std::string& folder) {
  const std::vector<std::uint8_t> source = SourceBytesFor(data, size);
  const std::string path = folder + "/source.mpg";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(source.data()),
              static_cast<std::streamsize>(source.size()));
    if (!out) return "cannot write " + path;
  }
  return CompareScansOfFile(path, WantedTimecodesFor(data, size, source), !IsSpread(data, size));
}

}  // namespace morlint
