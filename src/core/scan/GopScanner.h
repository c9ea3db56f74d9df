#pragma once
// The time-code scanner: finds GOP headers (00 00 01 B8) in an MPEG-2 program
// stream and reads their time codes.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/host/Host.h"
#include "core/io/FileIO.h"
#include "core/model/Sources.h"
#include "core/mpeg/Timecode.h"

namespace morlint {

// Surveys a part: time code and GOP position of its first GOP header and of
// the last one in its final 400,000 bytes or so. A file that cannot be opened
// or read raises TError; TStopped passes on.
TSourceEntry SurveySource(const std::string& fileName, THost& host);

// A part made of nothing but GOP headers would log millions of lines.
constexpr std::uint64_t MaxLoggedTimecodes = 1000;

// What a search for one time code found and met on its way.
struct TTimecodeFound {
  std::uint64_t Position = 0;    // GOP position + 1 of the match; 0 when there is none
  std::vector<TTimecode> Met;    // the first MaxLoggedTimecodes met and every match, in order
  std::uint64_t PassedOver = 0;  // the time codes met beyond those
};

// The same search, able to go on after a match: each Next() continues from
// the header found last, as one scan through the file.
class TTimecodeSearch {
 public:
  // Told each time code as it is met (the first MaxLoggedTimecodes and every
  // match), in place of keeping it for TakeMet.
  using TListener = std::function<void(const TTimecode& timecode, bool match)>;

  TTimecodeSearch(const std::string& fileName, const std::optional<TTimecode>& wanted, THost& host);
  // Searches through `file`, which must outlive the search.
  TTimecodeSearch(const TOpenFile& file, const std::optional<TTimecode>& wanted, THost& host);
  void Listen(TListener listener) { mListener = std::move(listener); }
  ~TTimecodeSearch();
  TTimecodeSearch(const TTimecodeSearch&) = delete;
  TTimecodeSearch& operator=(const TTimecodeSearch&) = delete;

  // GOP position + 1 of the next header with the wanted time code; 0 when
  // there is none, after which the search has ended.
  std::uint64_t Next();
  // Closes the file; errors of the close pass on.
  void Close();
  // The time codes met since the last call, as TTimecodeFound::Met counts them.
  std::vector<TTimecode> TakeMet();
  std::uint64_t PassedOver() const { return mPassedOver; }

 private:
  struct TState;
  std::uint64_t End();

  std::string mFileName;
  const TOpenFile* mOpen = nullptr;
  std::optional<TTimecode> mWanted;
  THost& mHost;
  std::uint64_t mLogged = 0;
  std::uint64_t mPassedOver = 0;
  std::vector<TTimecode> mMet;
  TListener mListener;
  std::unique_ptr<TState> mState;
  bool mEnded = false;
};

// The first GOP header whose time code is `wanted`; nothing wanted (a text
// that names no time code) matches none, after a search through the whole
// part. A file that cannot be opened or read raises TError.
TTimecodeFound FindTimecode(const std::string& fileName, const std::optional<TTimecode>& wanted,
                            THost& host, TTimecodeSearch::TListener listener = {});

}  // namespace morlint
