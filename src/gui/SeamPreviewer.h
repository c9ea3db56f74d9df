#pragma once
// The preview of the list's seams, off the window's thread: it reads the
// parts' ends, and a read may block. One list is read at a time; a list asked
// for meanwhile waits, in place of any that waited before it, and only the
// list asked for last is answered. Pairs read once are not read again.

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/model/Seam.h"
#include "core/model/Sources.h"
#include "gui/SeamCache.h"

namespace morlint {

class TWorker;

class TSeamPreviewer : public QObject {
  Q_OBJECT

 public:
  using TShow = std::function<void(const TSeamList& seams)>;
  // `show` gets the seams of the list asked for last, on this object's thread.
  explicit TSeamPreviewer(TShow show, QObject* parent = nullptr);
  // Waits for a read that runs.
  ~TSeamPreviewer() override;

  // The seams of `sources` when they are known now; else they go to `show`
  // later, unless another list is asked for first.
  std::optional<TSeamList> Ask(const TSourceList& sources);
  // True until the list asked for last is answered.
  bool Pending() const { return mAnswered != mAsked; }
  // While held, a list asked for waits: the window's commands read the parts first.
  void Hold(bool held);

 private:
  void StartWaiting();
  void Read(std::uint64_t request, const TSourceList& sources, const TSeamList& seams);

  TShow mShow;
  TWorker* mWorker;
  TSeamCache mCache;
  std::uint64_t mAsked = 0;
  std::uint64_t mAnswered = 0;
  std::optional<TSourceList> mWaiting;  // the list asked for last, while another is read
  bool mHeld = false;
};

}  // namespace morlint
