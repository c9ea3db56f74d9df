// A command on a thread of its own: its end is told while its front end waits
// for it, and never once it was abandoned; an abandoned command's temporary
// target is removed at once, and the command runs on alone to its end.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "core/commands/CommandThread.h"
#include "core/target/TargetFile.h"
#include "support/TempDir.h"

using namespace morlint;

namespace {

// A command that waits until the test lets it go, as one held by a read.
struct TGate {
  std::mutex Lock;
  std::condition_variable Changed;
  bool Open = false;
  void Wait() {
    std::unique_lock lock(Lock);
    Changed.wait(lock, [this] { return Open; });
  }
  void Release() {
    const std::lock_guard guard(Lock);
    Open = true;
    Changed.notify_all();
  }
};

bool Eventually(const std::function<bool()>& state) {
  for (int i = 0; i < 10000 && !state(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return state();
}

}  // namespace

TEST(CommandThread, TellsTheEndOfACommandItWaitsFor) {
  std::atomic<bool> ran{false}, told{false};
  TCommandThread command([&] { ran = true; }, [&] { told = ran.load(); });
  EXPECT_TRUE(command.WaitFor(std::chrono::seconds(10)));
  EXPECT_TRUE(told);
  EXPECT_FALSE(command.Abandon());  // nothing left to abandon
  EXPECT_FALSE(command.Abandoned());
}

TEST(CommandThread, AnAbandonedCommandRunsOnAloneAndItsEndIsToldToNoOne) {
  TTempDir dir;
  auto gate = std::make_shared<TGate>();
  auto told = std::make_shared<std::atomic<bool>>(false);
  std::unique_ptr<TTargetFile> target;
  {
    TCommandThread command(
        [gate, &target, &dir] {
          target = std::make_unique<TTargetFile>(dir.File("film.mpg"));
          gate->Wait();
        },
        [told] { *told = true; });
    ASSERT_TRUE(Eventually([] { return PendingTemporaryTarget() != nullptr; }));
    const std::string temporary = PendingTemporaryTarget();
    EXPECT_FALSE(command.WaitFor(std::chrono::milliseconds(50)));
    const auto begun = std::chrono::steady_clock::now();
    EXPECT_TRUE(command.Abandon());
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(100));
    EXPECT_TRUE(command.Abandoned());
    EXPECT_FALSE(std::filesystem::exists(temporary));
    EXPECT_EQ(TCommandThread::AbandonedRunning(), 1);
  }  // not waited for
  gate->Release();
  EXPECT_TRUE(Eventually([] { return TCommandThread::AbandonedRunning() == 0; }));
  EXPECT_FALSE(*told);
  target.reset();
  EXPECT_FALSE(std::filesystem::exists(dir.File("film.mpg")));
}
