#pragma once
// The time-code scanner: finds GOP headers (00 00 01 B8) in an MPEG-2 program
// stream and reads their time codes.

#include <cstdint>
#include <memory>
#include <string>

#include "core/host/Host.h"
#include "core/io/FileIO.h"
#include "core/model/Sources.h"

namespace morlint {

// Surveys a part: time code and GOP position of its first GOP header and of
// the last one in its final 400,000 bytes or so. A file that cannot be opened
// or read raises TError; TStopped passes on.
TSourceEntry SurveySource(const std::string& fileName, THost& host);

// GOP position + 1 of the first GOP header whose time code is `wanted`, or 0
// when there is none. Logs "Gefunden: " with the time codes met (the first
// MaxLoggedTimecodes and every match), then how many more were passed over. A
// file that cannot be opened or read raises TError.
std::uint64_t FindTimecode(const std::string& fileName, const std::string& wanted, THost& host);

// A part made of nothing but GOP headers would log millions of lines.
constexpr std::uint64_t MaxLoggedTimecodes = 1000;

// The same search, able to go on after a match: each Next() continues from
// the header found last, as one scan through the file.
class TTimecodeSearch {
 public:
  TTimecodeSearch(const std::string& fileName, const std::string& wanted, THost& host);
  // Searches through `file`, which must outlive the search.
  TTimecodeSearch(const TOpenFile& file, const std::string& wanted, THost& host);
  ~TTimecodeSearch();
  TTimecodeSearch(const TTimecodeSearch&) = delete;
  TTimecodeSearch& operator=(const TTimecodeSearch&) = delete;

  // GOP position + 1 of the next header with the wanted time code; 0 when
  // there is none, after which the search has ended.
  std::uint64_t Next();
  // Closes the file; errors of the close pass on.
  void Close();
  // After the search: logs "… N weitere Timecodes übergangen." when time codes
  // went unlogged.
  void LogPassedOver();

 private:
  struct TState;
  std::uint64_t End();

  std::string mFileName;
  const TOpenFile* mOpen = nullptr;
  std::string mWanted;
  THost& mHost;
  std::uint64_t mLogged = 0;
  std::uint64_t mPassedOver = 0;
  std::unique_ptr<TState> mState;
  bool mEnded = false;
};

}  // namespace morlint
