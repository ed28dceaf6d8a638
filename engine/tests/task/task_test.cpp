/*
 * Checks how quil::Task runs a coroutine in the background and gives its result to a caller that
 * polls. A shared atomic flag holds the job back until the test opens it, so the states before and
 * after completion can be seen in turn. Tasks need an entered runtime, which the fixture supplies;
 * the last test goes without it and expects a panic.
 */
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "engine/task.h"
#include "support/error.h"
#include "support/runtime.h"

using support::Result;

namespace {

// Polls `done` (as a frame loop would) until it holds or ten seconds pass.
template <class F>
bool eventually(F done) {
  for (int i = 0; i < 10000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// The shared pointers are taken by value, so the coroutine keeps both flags alive even after its
// task has been dropped.
asio::awaitable<Result<int>> gated(std::shared_ptr<std::atomic<bool>> open, int value,
                                   std::shared_ptr<std::atomic<bool>> finished = nullptr) {
  while (!open->load()) co_await support::sleep_for(std::chrono::milliseconds(1));
  if (finished) finished->store(true);
  co_return value;
}

class TaskTest : public testing::Test {
 protected:
  // Order matters: the guard needs a live runtime, so it is declared after it and destroyed before
  // it.
  support::Runtime runtime;
  support::Runtime::EnterGuard guard = runtime.enter();
  std::shared_ptr<std::atomic<bool>> open = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace

TEST_F(TaskTest, TakeBeforeAndAfterFinish) {
  quil::Task<Result<int>> task(gated(open, 7));
  EXPECT_FALSE(task.take());
  EXPECT_FALSE(task.peek()->has_value());
  open->store(true);
  ASSERT_TRUE(eventually([&] { return task.peek()->has_value(); }));
  // peek leaves the result in place
  EXPECT_EQ(**task.peek(), 7);
  // Unlike peek, take hands the result over once; the next take is empty again.
  auto result = task.take();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->value(), 7);
  EXPECT_FALSE(task.take());
}

TEST_F(TaskTest, DroppedTaskStillRunsItsJob) {
  auto finished = std::make_shared<std::atomic<bool>>(false);
  { quil::Task<Result<int>> task(gated(open, 1, finished)); }
  // The gate opens only after the task is gone, so the job can't have finished before the drop.
  open->store(true);
  EXPECT_TRUE(eventually([&] { return finished->load(); }));
}

TEST_F(TaskTest, ErrorResultAndPanickingJob) {
  quil::Task<Result<int>> failing([]() -> asio::awaitable<Result<int>> {
    co_return support::fail("chart not found", support::ErrorKind::NotFound);
  });
  quil::Task<Result<int>> panicking([]() -> asio::awaitable<Result<int>> {
    PANIC("index {} out of range", 3);
    co_return 0;
  });
  // Results are kept out here because the jobs may finish in different rounds and each take
  // succeeds only once.
  std::optional<Result<int>> a, b;
  ASSERT_TRUE(eventually([&] {
    if (!a) a = failing.take();
    if (!b) b = panicking.take();
    return a && b;
  }));
  ASSERT_FALSE(*a);
  EXPECT_EQ(a->error().message(), "chart not found");
  EXPECT_EQ(a->error().kind(), support::ErrorKind::NotFound);
  ASSERT_FALSE(*b);
  EXPECT_EQ(b->error().message(), "background job failed: index 3 out of range");
}

TEST(Task, OutsideRuntimePanics) {
  auto job = []() -> asio::awaitable<Result<int>> { co_return 1; };
  EXPECT_THROW(quil::Task<Result<int>>{job}, support::Panic);
}
