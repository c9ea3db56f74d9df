#include "gui/SeamPreviewer.h"

#include <memory>

#include "gui/Worker.h"

namespace morlint {

TSeamPreviewer::TSeamPreviewer(TShow show, QObject* parent)
    : QObject(parent), mShow(std::move(show)), mWorker(new TWorker(this)) {}

TSeamPreviewer::~TSeamPreviewer() { delete mWorker; }

std::optional<TSeamList> TSeamPreviewer::Ask(const TSourceList& sources) {
  ++mAsked;
  mWaiting.reset();
  if (const TKnownSeams known = mCache.Known(sources); AllKnown(known)) {
    mAnswered = mAsked;
    return CompleteSeams(sources, known);
  }
  mWaiting = sources;
  StartWaiting();
  return std::nullopt;
}

void TSeamPreviewer::Hold(bool held) {
  mHeld = held;
  StartWaiting();
}

void TSeamPreviewer::StartWaiting() {
  if (mHeld || !mWaiting || mWorker->Running()) return;
  auto sources = std::make_shared<const TSourceList>(std::move(*mWaiting));
  mWaiting.reset();
  // An earlier list may have read some of its pairs meanwhile.
  const TKnownSeams known = mCache.Known(*sources);
  // A failure leaves the seams unknown, as a part that cannot be read does.
  auto seams = std::make_shared<TSeamList>(sources->empty() ? 0 : sources->size() - 1);
  mWorker->Run([sources, known, seams] { *seams = CompleteSeams(*sources, known); },
               [this, request = mAsked, sources, seams](const QString&) {
                 Read(request, *sources, *seams);
               });
}

void TSeamPreviewer::Read(std::uint64_t request, const TSourceList& sources,
                          const TSeamList& seams) {
  mCache.Store(sources, seams);
  if (request == mAsked) {
    mAnswered = request;
    mShow(seams);
  }
  StartWaiting();
}

}  // namespace morlint
