#pragma once
// The join behind "Kopieren", in two calls: the plan (every seam found and the
// byte ranges made) and the copy (the ranges written to the target). Both
// return what they found and did as values (JoinReport.h); they log nothing.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "core/host/Host.h"
#include "core/model/JoinReport.h"
#include "core/model/Session.h"

namespace morlint {

// The chain check and the target policy come first: a refusal is reported
// with its reason and nothing is read. Then each part is opened once for the
// whole join; one that is not the file its survey read, as it was then, is
// refused (PartChanged). Every seam is found before anything is written; a
// part without its seam header (SeamNotFound), parts of two recordings
// (SeamNotFound) and bytes missing between two parts (Gap) refuse the join.
// The report's Stage is Planned when the copy may go on. A stop ends it with
// the outcome Stopped. The list is not changed. TError passes on.
class TJoin {
 public:
  TJoin(const TSession& session, THost& host);
  ~TJoin();
  TJoin(const TJoin&) = delete;
  TJoin& operator=(const TJoin&) = delete;

  // Told before each seam is looked for and once it is found (its index).
  using TSeamStep = std::function<void(const TJoinReport& report, std::size_t seam, bool found)>;
  const TJoinReport& Plan(const TSeamStep& step = {});
  // Writes the plan to the session's target (whose name was taken once, at
  // the start); nothing when the plan refused. TError passes on.
  const TJoinReport& Copy();
  const TJoinReport& Report() const { return mReport; }

 private:
  struct TOpenParts;
  void FindSeams(const TSeamStep& step);

  const TSession& mSession;
  const std::string mTarget;
  THost& mHost;
  TJoinReport mReport;
  std::unique_ptr<TOpenParts> mParts;
};

}  // namespace morlint
