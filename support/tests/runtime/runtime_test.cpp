/*
 * Tests the work that support::Runtime carries in the background and the two ways to collect its
 * outcome: a Task, asked through take() or peek(), and a FrameTask, a coroutine that moves on when
 * poll() is called. Jobs run as asio coroutines on worker threads, hand blocking calls to a
 * separate bounded pool and resume on a worker. A Task needs an entered runtime when it is
 * constructed, which is why a guard from enter() comes before it. Where timing matters, a Gate or
 * an atomic flag holds a job back until the unfinished state has been checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <latch>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

#include "support/frame_task.h"
#include "support/runtime.h"
#include "support/task.h"
#include "support/testing.h"
#include "support/testing/eventually.h"
#include "support/thread.h"

using namespace std::chrono_literals;
using support::Result;

namespace {

using support::testing::QuietPanics;

// Holds a blocking job until the test lets it go.
class Gate {
 public:
  void open() {
    std::lock_guard l(m_);
    open_ = true;
    cv_.notify_all();
  }
  void wait() {
    std::unique_lock l(m_);
    // The predicate covers a spurious wake-up and also an open() that came before the wait. The
    // flag is never lowered, so a late waiter returns at once.
    cv_.wait(l, [this] { return open_; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
};

// Polls take() until it yields a result. The predicate itself stores the result, because take()
// hands it out once and a second call would find nothing. On a timeout the test is marked failed
// but goes on with a "timeout" error, so T has to be a Result type.
template <class T>
T wait_take(support::Task<T>& task) {
  std::optional<T> r;
  if (support::testing::eventually([&] { return (r = task.take()).has_value(); })) return std::move(*r);
  ADD_FAILURE() << "task never finished";
  return std::unexpected(support::Error("timeout"));
}

}  // namespace

TEST(Runtime, ThousandJobsRunOnExactlyFourNamedWorkers) {
  support::Runtime rt;
  ASSERT_EQ(rt.worker_count(), 4u);
  std::mutex m;
  std::set<std::thread::id> seen;
  std::set<std::string> names;
  std::latch done(1000);
  for (int i = 0; i < 1000; ++i) {
    rt.spawn([&]() -> asio::awaitable<void> {
      {
        std::lock_guard l(m);
        seen.insert(std::this_thread::get_id());
        names.insert(support::thread_name().value_or("?"));
      }
      std::this_thread::sleep_for(200us);  // long enough that every worker takes a share
      done.count_down();
      co_return;
    });
  }
  // The jobs hold the test's locals by reference, so nothing may be read or destroyed before all
  // 1000 have counted down. The latch also makes their inserts visible here without the lock.
  done.wait();
  auto ids = rt.worker_ids();
  // Equality checks both directions: a worker that ran no job fails it, and so does a job on any
  // other thread.
  EXPECT_EQ(seen, std::set<std::thread::id>(ids.begin(), ids.end()));
  EXPECT_EQ(names,
            (std::set<std::string>{"tarvo-worker-0", "tarvo-worker-1", "tarvo-worker-2", "tarvo-worker-3"}));
}

TEST(Runtime, BlockingWorkRunsOnTheBoundedPoolAndResumesOnAWorker) {
  support::Runtime rt({.workers = 4, .max_blocking_threads = 2});
  auto guard = rt.enter();
  std::promise<std::pair<std::string, std::string>> names;
  rt.spawn([&]() -> asio::awaitable<void> {
    auto pool_name = co_await support::run_blocking([] { return *support::thread_name(); });
    names.set_value({pool_name, *support::thread_name()});
  });
  auto [pool, after] = names.get_future().get();
  EXPECT_EQ(pool, "tarvo-blocking");
  EXPECT_TRUE(after.starts_with("tarvo-worker-")) << after;

  // Ten sleeping jobs never take more than the pool's two threads.
  std::latch finished(10);
  // At 2 ms a job, two threads need five rounds for ten jobs, which gives extra threads time to
  // appear if the limit were not kept.
  for (int i = 0; i < 10; ++i)
    rt.spawn_blocking([&] {
      std::this_thread::sleep_for(2ms);
      finished.count_down();
    });
  finished.wait();
  EXPECT_LE(rt.blocking_thread_count(), 2u);
}

TEST(Runtime, CurrentIsSetByEnterAndOnRuntimeThreads) {
  EXPECT_EQ(support::Runtime::current(), nullptr);
  support::Runtime rt;
  {
    auto guard = rt.enter();
    EXPECT_EQ(support::Runtime::current(), &rt);
  }
  // The runtime is still alive here, so it is the end of the guard that clears current().
  EXPECT_EQ(support::Runtime::current(), nullptr);
  std::promise<support::Runtime*> on_worker;
  rt.spawn([&]() -> asio::awaitable<void> {
    on_worker.set_value(support::Runtime::current());
    co_return;
  });
  EXPECT_EQ(on_worker.get_future().get(), &rt);
}

TEST(Task, TakeYieldsTheResultExactlyOnce) {
  support::Runtime rt;
  auto guard = rt.enter();
  auto gate = std::make_shared<Gate>();
  support::Task<Result<int>> task([gate]() -> asio::awaitable<Result<int>> {
    auto wait_for_gate = [gate] { gate->wait(); };
    co_await support::run_blocking(std::move(wait_for_gate));
    co_return 42;
  });
  EXPECT_FALSE(task.take().has_value());  // still running
  EXPECT_FALSE(task.peek()->has_value());
  gate->open();
  EXPECT_EQ(wait_take(task), Result<int>(42));
  EXPECT_FALSE(task.take().has_value());
}

// A job handed over as an awaitable already made (not as a callable that makes it), and
// a panic whose text is formatted from arguments.
TEST(Task, AnAwaitableJobAndAFormattedPanicArriveLikeTheOthers) {
  QuietPanics quiet;
  support::Runtime rt;
  auto guard = rt.enter();
  auto open = std::make_shared<std::atomic<bool>>(false);
  // The flag is a parameter and not a capture: a coroutine copies its parameters into its own
  // frame, while captures stay in the lambda object and would tie the awaitable to its lifetime.
  auto gated = [](std::shared_ptr<std::atomic<bool>> gate) -> asio::awaitable<Result<int>> {
    while (!gate->load()) co_await support::sleep_for(1ms);
    co_return 7;
  };
  support::Task<Result<int>> task(gated(open));
  EXPECT_FALSE(task.take().has_value());
  open->store(true);
  EXPECT_EQ(wait_take(task), Result<int>(7));

  support::Task<Result<int>> panicking([]() -> asio::awaitable<Result<int>> {
    PANIC("index {} out of range", 3);
    co_return 0;
  });
  auto r = wait_take(panicking);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "background job failed: index 3 out of range");
}

TEST(Task, PeekLeavesTheResultInPlace) {
  support::Runtime rt;
  auto guard = rt.enter();
  support::Task<Result<std::string>> task(
      []() -> asio::awaitable<Result<std::string>> { co_return std::string("chart"); });
  EXPECT_TRUE(support::testing::eventually([&] { return task.peek()->has_value(); }));
  {
    // The scope ends the view before take() empties the slot it looks into. The first dereference
    // gives the optional, the second the result inside it.
    auto view = task.peek();
    ASSERT_TRUE(view->has_value());
    EXPECT_EQ(**view, Result<std::string>("chart"));
  }
  EXPECT_EQ(task.take(), Result<std::string>("chart"));
}

TEST(Task, ErrorsArriveAsTheJobMadeThem) {
  support::Runtime rt;
  auto guard = rt.enter();
  support::Task<Result<int>> task([]() -> asio::awaitable<Result<int>> {
    // The kind is set on the inner error and read from the outer one, so adding context has to
    // keep it, while display() lists the inner text as the cause.
    co_return with_context(Result<int>(support::fail("404", support::ErrorKind::NotFound)), "request failed");
  });
  auto r = wait_take(task);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "request failed\n\nCaused by:\n    404");
  EXPECT_EQ(r.error().kind(), support::ErrorKind::NotFound);
}

TEST(Task, APanickingJobEndsWithAnErrorInsteadOfLeavingItsOwnerWaiting) {
  QuietPanics quiet;
  support::Runtime rt;
  auto guard = rt.enter();
  support::Task<Result<int>> in_job([]() -> asio::awaitable<Result<int>> {
    support::panic("index out of range");
    // Never reached, but the co_return is what makes this lambda a coroutine, so that the panic
    // happens in the job's body and not in the call that creates it.
    co_return 1;
  });
  support::Task<Result<int>> in_blocking([]() -> asio::awaitable<Result<int>> {
    co_return co_await support::run_blocking([]() -> int { throw std::runtime_error("bad zip"); });
  });
  auto a = wait_take(in_job);
  auto b = wait_take(in_blocking);
  ASSERT_FALSE(a);
  ASSERT_FALSE(b);
  EXPECT_EQ(a.error().message(), "background job failed: index out of range");
  EXPECT_EQ(b.error().message(), "background job failed: bad zip");
}

TEST(Task, ADroppedTaskStillRunsItsJob) {
  support::Runtime rt;
  auto guard = rt.enter();
  std::promise<void> ran;
  {
    support::Task<Result<void>> task([&]() -> asio::awaitable<Result<void>> {
      // The sleep gives the handle time to go out of scope first, so set_value() then depends on
      // the job running on without its owner.
      co_await support::sleep_for(5ms);
      ran.set_value();
      co_return Result<void>{};
    });
  }
  EXPECT_EQ(ran.get_future().wait_for(5s), std::future_status::ready);
}

TEST(Task, StartingOutsideTheRuntimeIsAProgrammingError) {
  QuietPanics quiet;
  auto r = support::catch_panic(
      [] { support::Task<Result<int>> task([]() -> asio::awaitable<Result<int>> { co_return 1; }); });
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().payload_or_unknown(), "Task::new called outside the runtime context");
}

namespace {
support::FrameTask<int> child_routine(int& steps) {
  ++steps;
  co_await support::next_frame();
  ++steps;
  co_return 7;
}
support::FrameTask<int> parent_routine(int& steps) {
  co_await support::next_frame();
  co_await support::next_frame();
  int v = co_await child_routine(steps);
  co_return v * 6;
}
}  // namespace

TEST(FrameTask, NestedRoutinesAdvanceOneStepPerPoll) {
  int steps = 0;
  auto task = parent_routine(steps);
  EXPECT_EQ(steps, 0);  // nothing runs before the first poll
  // Polls one and two stop at the parent's own next_frame() calls. The third enters the child at
  // once, raises steps to 1 and stops at the child's next_frame(). The fourth raises steps to 2,
  // returns 7 to the parent and, in the same poll, ends it with 7 * 6 = 42.
  EXPECT_FALSE(task.poll());
  EXPECT_FALSE(task.poll());
  EXPECT_FALSE(task.poll());
  EXPECT_EQ(steps, 1);
  EXPECT_TRUE(task.poll());
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(task.take_result(), 42);
  EXPECT_TRUE(task.poll());  // a completed routine stays completed
}

TEST(FrameTask, PollsNeverWaitForABlockingJob) {
  support::Runtime rt;
  auto guard = rt.enter();
  auto gate = std::make_shared<Gate>();
  // This lambda is a temporary, gone after the statement, while the gate as a parameter lives on
  // in the coroutine's frame.
  auto routine = [](std::shared_ptr<Gate> gate) -> support::FrameTask<int> {
    auto job = [gate] {
      gate->wait();
      return 5;
    };
    int v = co_await support::run_blocking(std::move(job));
    co_return v + 1;
  }(gate);
  // If a poll blocked on the job, this would never get past the first one.
  for (int i = 0; i < 20; ++i) ASSERT_FALSE(routine.poll());
  gate->open();
  ASSERT_TRUE(support::testing::eventually([&] { return routine.poll(); }));
  EXPECT_EQ(routine.take_result(), 6);
}

// The job's end is the test's to choose, so no poll can see it early however the threads run.
TEST(FrameTask, AJobStillRunningTakesSeveralPolls) {
  support::Runtime rt;
  auto guard = rt.enter();
  auto gate = std::make_shared<Gate>();
  // Atomic because the job writes it on a pool thread and the test reads it. The job sets it
  // before returning, so it must be true once the routine has completed.
  std::atomic<bool> ended{false};
  auto routine = [](std::shared_ptr<Gate> gate, std::atomic<bool>& ended) -> support::FrameTask<void> {
    // Named first: g++ 12 destroys the captures of a lambda written inside a co_await twice.
    auto job = [gate, &ended] {
      gate->wait();
      ended = true;
    };
    co_await support::run_blocking(std::move(job));
  }(gate, ended);
  int polls = 0;
  int early_polls = 0;  // polls made while the job cannot have finished yet
  for (; early_polls < 3; ++early_polls, ++polls)
    ASSERT_FALSE(routine.poll()) << "completed before its job could have";
  gate->open();
  ASSERT_TRUE(support::testing::eventually([&] {
    ++polls;
    return routine.poll();
  }));
  EXPECT_TRUE(ended);
  EXPECT_GT(polls, early_polls);
}

TEST(FrameTask, APanicInsideReachesThePoller) {
  QuietPanics quiet;
  support::Runtime rt;
  auto guard = rt.enter();
  auto direct = []() -> support::FrameTask<void> {
    co_await support::next_frame();
    support::panic("scene stack empty");
  }();
  EXPECT_FALSE(direct.poll());
  try {
    direct.poll();
    FAIL() << "no panic";
  } catch (const support::Panic& p) {
    EXPECT_STREQ(p.what(), "scene stack empty");
  }

  auto via_job = []() -> support::FrameTask<void> {
    co_await support::run_blocking([] { support::panic("decoder died"); });
  }();
  std::optional<std::string> caught;
  bool ended = false;
  EXPECT_TRUE(support::testing::eventually([&] {
    // The panic is caught inside the predicate so that it ends the retries and the routine is not
    // polled again after throwing. Completing without a panic ends them too, but leaves caught
    // empty and fails the check below.
    try {
      ended = via_job.poll();
    } catch (const support::Panic& p) {
      caught = p.what();
    }
    return ended || caught;
  }));
  EXPECT_EQ(caught, "decoder died");
}

namespace {
// Counts live copies, to show that what a job captures is destroyed exactly once.
struct Counted {
  // Atomic, since copies come and go on workers and pool threads too. One copy destroyed twice
  // would leave the count below zero, a leaked one above it.
  static inline std::atomic<int> live{0};
  Counted() { ++live; }
  Counted(const Counted&) { ++live; }
  // A moved-from object still runs its destructor, so a move has to count like a copy.
  Counted(Counted&&) noexcept { ++live; }
  ~Counted() { --live; }
};
}  // namespace

TEST(Task, CapturesOfJobsAndBlockingCallsAreDestroyedOnce) {
  {
    support::Runtime rt;
    auto guard = rt.enter();
    Counted c;
    support::Task<Result<int>> task([c]() -> asio::awaitable<Result<int>> {
      Counted inner;
      auto blocking = [inner, c] { return 1; };
      co_return co_await support::run_blocking(std::move(blocking));
    });
    EXPECT_EQ(wait_take(task), Result<int>(1));
    auto routine = [](Counted c) -> support::FrameTask<int> {
      auto blocking = [c] { return 2; };
      co_return co_await support::run_blocking(std::move(blocking));
    }(c);
    while (!routine.poll()) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(routine.take_result(), 2);
  }  // the runtime has joined its threads: every job is gone
  EXPECT_EQ(Counted::live.load(), 0);
}

namespace {

volatile bool g_stop_recursing = false;

// Runs the thread out of stack; the padding makes each frame large, the volatile condition
// keeps the compiler from proving the recursion endless or turning it into a loop.
[[gnu::noinline]] int overflow_stack(int depth) {
  volatile char pad[1024];
  pad[0] = static_cast<char>(depth);
  if (g_stop_recursing) return pad[0];
  // The addition comes after the call returns, so this is no tail call and each frame has to stay.
  // At 1 KiB or more a frame, an 8 MiB stack is gone within 8192 calls.
  return overflow_stack(depth + 1) + pad[0];
}

}  // namespace

// Without an alternate signal stack on the thread the handler has no stack to run on, and
// the kernel ends the process with no report at all.
TEST(RuntimeDeathTest, AStackOverflowOnAWorkerOrPoolThreadIsReported) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sanitizers catch the overflow with handlers of their own.
  GTEST_SKIP();
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::function<void(support::Runtime&)> starts[] = {
      [](support::Runtime& rt) {
        rt.spawn([]() -> asio::awaitable<void> {
          overflow_stack(0);
          co_return;
        });
      },
      [](support::Runtime& rt) { rt.spawn_blocking([] { overflow_stack(0); }); },
  };
  for (const auto& start : starts) {
    // The block runs in the death test's child, whose main thread sleeps while the other one
    // overflows; getting to the end of the sleep fails the test. The handler must report and still
    // let SIGSEGV end the process, as an ordinary exit would not match.
    EXPECT_EXIT(
        {
          support::install_fatal_handlers();
          support::Runtime rt;
          start(rt);
          std::this_thread::sleep_for(10s);
        },
        testing::KilledBySignal(SIGSEGV),
        "fatal signal SIGSEGV\n.*thread 'tarvo-(worker-[0-9]|blocking)' panicked");
  }
}
