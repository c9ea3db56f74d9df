#include "core/io/AlternateReader.h"

#include <sched.h>
#include <signal.h>

#include <utility>

namespace morlint {

namespace {

// The reader takes no signal: the front ends' threads handle them.
std::thread StartWithoutSignals(std::function<void()> run) {
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  // The caller's mask comes back also when no thread can be had.
  struct TRestore {
    sigset_t& Mask;
    ~TRestore() { pthread_sigmask(SIG_SETMASK, &Mask, nullptr); }
  } restore{before};
  return std::thread(std::move(run));
}

}  // namespace

TAlternateReader::TAlternateReader(TRead read, const TStudyFactory& study, std::uint64_t first,
                                   std::size_t bufferSize)
    : mRead(std::move(read)), mFirst(first), mBufferSize(bufferSize) {
  for (TSlot& slot : mSlots) {
    slot.Data = MakePageBuffer(bufferSize);
    if (study) slot.Study = study();
  }
  mThread = StartWithoutSignals([this] { ReadInTurn(); });
}

bool TAlternateReader::Worthwhile() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed) >= 2;
  return std::thread::hardware_concurrency() >= 2;
}

void TAlternateReader::Stop() {
  if (!mThread.joinable()) return;
  mStop.store(true);
  mFreed.fetch_add(Depth);  // wakes a reader that waits for a free slot
  mFreed.notify_one();
  mThread.join();
}

void TAlternateReader::ReadInTurn() {
  for (std::uint32_t n = 0;; ++n) {
    for (std::uint32_t freed = mFreed.load(); n - freed >= Depth; freed = mFreed.load()) {
      if (mStop.load()) return;
      mFreed.wait(freed);
    }
    if (mStop.load()) return;
    TSlot& slot = mSlots[n % Depth];
    try {
      slot.Size = mRead(slot.Data.get(), mBufferSize, mFirst + std::uint64_t{2} * n * mBufferSize);
      if (slot.Size > 0 && slot.Study) slot.Study->Study(slot.Data.get(), slot.Size);
    } catch (...) {
      slot.Size = 0;
      slot.Failure = std::current_exception();
    }
    const bool last = slot.Size < mBufferSize;  // the end, a short read or a failure
    mFilled.store(n + 1);
    mFilled.notify_one();
    if (last) return;
  }
}

void TAlternateReader::Release() {
  if (!mHolding) return;
  mHolding = false;
  mFreed.fetch_add(1);
  mFreed.notify_one();
}

TAlternateReader::TBuffer TAlternateReader::Next() {
  if (mFailure) std::rethrow_exception(mFailure);
  if (mEnded || !mThread.joinable()) return {};
  Release();
  for (std::uint32_t filled = mFilled.load(); filled == mTaken; filled = mFilled.load())
    mFilled.wait(filled);
  TSlot& slot = mSlots[mTaken % Depth];
  ++mTaken;
  mHolding = true;
  if (slot.Failure) {
    mFailure = slot.Failure;
    std::rethrow_exception(mFailure);
  }
  if (slot.Size < mBufferSize) mEnded = true;  // the reader reads no more
  return {slot.Data.get(), slot.Size, slot.Size > 0 ? slot.Study.get() : nullptr};
}

}  // namespace morlint
