/*
 * Tests jobs that begin when they are started, not when they are awaited. start_blocking() puts a
 * callable on the blocking pool and start_on_workers() puts an asio coroutine on the workers; both
 * give a StartedJob that owns the outcome. A frame task awaits that object directly, an asio
 * coroutine goes through its wait(), and either way the job is moved into the await and an
 * exception comes out there. Signals passed between the jobs and the test fix the order of events,
 * so the checks rest little on timing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/frame_task.h"
#include "support/runtime.h"
#include "support/started_job.h"
#include "support/testing.h"
#include "support/testing/eventually.h"
#include "support/thread.h"

using namespace std::chrono_literals;

namespace {

using support::testing::QuietPanics;

// Polls a frame task as the window thread would, until it finishes.
template <class T>
T run_polls(support::FrameTask<T>& task) {
  if (!support::testing::eventually([&] { return task.poll(); }))
    ADD_FAILURE() << "the routine never finished";
  if constexpr (!std::is_void_v<T>) return task.take_result();
}

// A flag one job raises and another waits for, with a bound so that a fault fails the test
// instead of hanging it.
struct Signal {
  std::promise<void> raised;
  // Built from the promise above, so it must be declared after it. A shared future can be waited
  // on repeatedly and stays ready, whereas raise() may be called once: a second set_value()
  // throws.
  std::shared_future<void> seen = raised.get_future().share();
  void raise() { raised.set_value(); }
  bool wait() const { return seen.wait_for(2s) == std::future_status::ready; }
};

}  // namespace

TEST(StartedJob, JobsStartedTogetherRunAtTheSameTimeAndAreAwaitedInAnyOrder) {
  support::Runtime rt;
  auto guard = rt.enter();
  auto a_running = std::make_shared<Signal>();
  auto b_running = std::make_shared<Signal>();
  // Each job waits for the other to be running: jobs that began only when awaited would
  // each wait alone and report false.
  auto routine = [](std::shared_ptr<Signal> a, std::shared_ptr<Signal> b) -> support::FrameTask<std::string> {
    auto first = [a, b] {
      a->raise();
      return b->wait() ? std::string("a saw b") : std::string("a ran alone");
    };
    auto second = [a, b] {
      b->raise();
      return a->wait() ? std::string("b saw a") : std::string("b ran alone");
    };
    auto job_a = support::start_blocking(std::move(first));
    auto job_b = support::start_blocking(std::move(second));
    // Awaited in the reverse of the starting order. The text is still put together as a, then b,
    // so a mix-up of the two results would show.
    std::string from_b = co_await std::move(job_b);
    std::string from_a = co_await std::move(job_a);
    co_return from_a + ", " + from_b;
  }(a_running, b_running);
  EXPECT_EQ(run_polls(routine), "a saw b, b saw a");

  // Started at once, not at the first poll of the routine that holds it.
  auto ran = std::make_shared<Signal>();
  auto job = [ran] {
    ran->raise();
    return 7;
  };
  auto started = support::start_blocking(std::move(job));
  EXPECT_TRUE(ran->wait());
  // The job raises its signal before it returns, so having seen the signal does not yet mean that
  // the result is there.
  EXPECT_TRUE(support::testing::eventually([&] { return started.ready(); }));
  auto later = [](support::StartedJob<int> j) -> support::FrameTask<int> {
    co_return co_await std::move(j);
  }(std::move(started));
  EXPECT_EQ(run_polls(later), 7);
}

TEST(StartedJob, AnAsioCoroutineWaitsOnItsWorkerForAJobDoneOrNotYetDone) {
  support::Runtime rt;
  auto guard = rt.enter();
  auto gate = std::make_shared<Signal>();
  auto slow = [gate] {
    EXPECT_TRUE(gate->wait());
    return std::string("slow");
  };
  auto quick = [] { return std::string("quick"); };
  auto slow_job = support::start_blocking(std::move(slow));
  auto quick_job = support::start_blocking(std::move(quick));
  ASSERT_TRUE(support::testing::eventually([&] { return quick_job.ready(); }));

  std::promise<std::string> out;
  rt.spawn([&]() -> asio::awaitable<void> {
    std::string a = co_await std::move(quick_job).wait();  // ended before the wait
    // The slow job cannot return before this line, since it waits for the gate. The quick one was
    // seen ready before the coroutine was spawned, so the two waits meet different states.
    gate->raise();
    std::string b = co_await std::move(slow_job).wait();  // ends during it
    // The name is read after both waits, so it shows where the coroutine resumed: on a worker, not
    // on the pool thread that ran the job.
    out.set_value(a + " " + b + " on " + support::thread_name().value_or("?"));
  });
  auto result = out.get_future();
  ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
  const std::string text = result.get();
  EXPECT_TRUE(text.starts_with("quick slow on tarvo-worker-")) << text;
}

TEST(StartedJob, WhatAJobThrowsIsRethrownWhereItIsAwaited) {
  QuietPanics quiet;
  support::Runtime rt;
  auto guard = rt.enter();

  auto throws = [] {
    throw std::runtime_error("disk gone");
    // Never reached, but the return type is deduced from it: the lambda yields int, so
    // start_blocking() gives the StartedJob<int> that the routine takes. Without it the type would
    // be void.
    return 1;
  };
  auto from_frame = [](support::StartedJob<int> j) -> support::FrameTask<std::string> {
    try {
      co_await std::move(j);
    } catch (const std::runtime_error& e) {
      co_return std::string(e.what());
    }
    co_return std::string("nothing thrown");
  }(support::start_blocking(std::move(throws)));
  EXPECT_EQ(run_polls(from_frame), "disk gone");

  // A panic reaches the poller of a frame task, as it does from run_blocking.
  auto panics = [] { support::panic("decoder died"); };
  auto unhandled = [](support::StartedJob<void> j) -> support::FrameTask<void> {
    co_await std::move(j);
  }(support::start_blocking(std::move(panics)));
  std::optional<std::string> caught;
  // At 1 ms a turn this allows at least 5 seconds. The loop stops at the first panic, so the
  // routine is not polled after it threw; a normal completion leaves caught empty and fails the
  // check.
  for (int i = 0; i < 5000 && !caught; ++i) {
    try {
      if (unhandled.poll()) break;
    } catch (const support::Panic& p) {
      caught = p.what();
    }
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(caught, "decoder died");

  // And through wait(), on a worker.
  auto throws_too = [] {
    throw std::runtime_error("bad header");
    return 1;
  };
  auto job = support::start_blocking(std::move(throws_too));
  std::promise<std::string> out;
  rt.spawn([&]() -> asio::awaitable<void> {
    try {
      co_await std::move(job).wait();
      out.set_value("nothing thrown");
    } catch (const std::runtime_error& e) {
      // An exception that left the coroutine would never reach the promise, and the test would
      // only see a timeout.
      out.set_value(e.what());
    }
  });
  auto result = out.get_future();
  ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(result.get(), "bad header");
}

TEST(StartedJob, ADroppedJobIsSkippedBeforeItBeginsAndItsResultFreedAfter) {
  // One pool thread: the jobs run in the order they were started.
  support::Runtime rt({.workers = 2, .max_blocking_threads = 1});
  auto guard = rt.enter();

  auto gate = std::make_shared<Signal>();
  auto holding = std::make_shared<Signal>();
  auto hold = [gate, holding] {
    holding->raise();
    EXPECT_TRUE(gate->wait());
  };
  auto held = support::start_blocking(std::move(hold));
  // From here on the only pool thread is known to be busy, so whatever is started next has to
  // queue.
  ASSERT_TRUE(holding->wait());

  auto skipped_ran = std::make_shared<std::atomic<bool>>(false);
  auto never = [skipped_ran] { skipped_ran->store(true); };
  {
    auto dropped = support::start_blocking(std::move(never));
  }  // dropped while queued behind the held job
  // This job makes the negative check conclusive. With one thread working in order, its result can
  // only arrive after the dropped job's turn has passed, so a flag still false means skipped and
  // not merely late.
  auto after = [] { return 1; };
  auto behind = support::start_blocking(std::move(after));
  gate->raise();
  auto routine = [](support::StartedJob<void> h, support::StartedJob<int> b) -> support::FrameTask<int> {
    co_await std::move(h);
    co_return co_await std::move(b);
  }(std::move(held), std::move(behind));
  EXPECT_EQ(run_polls(routine), 1);
  EXPECT_FALSE(skipped_ran->load()) << "a job dropped before it began still ran";

  // Dropped while running: it finishes, and nothing keeps what it made.
  auto release = std::make_shared<Signal>();
  auto running = std::make_shared<Signal>();
  std::promise<std::weak_ptr<int>> made;
  auto make = [release, running, &made] {
    running->raise();
    EXPECT_TRUE(release->wait());
    auto value = std::make_shared<int>(5);
    made.set_value(value);
    return value;
  };
  {
    auto dropped = support::start_blocking(std::move(make));
    ASSERT_TRUE(running->wait());
  }
  release->raise();
  auto weak = made.get_future().get();
  // Retried, because the weak pointer is handed over while the job still holds the value in a
  // local; the last owner goes a little later.
  EXPECT_TRUE(support::testing::eventually([&] { return weak.expired(); }))
      << "the result of a dropped job is kept";
}

TEST(StartedJob, AnAsioJobStartsOnTheWorkersBeforeItIsAwaited) {
  support::Runtime rt;
  auto guard = rt.enter();
  auto began = std::make_shared<Signal>();
  auto job = [](std::shared_ptr<Signal> b) -> asio::awaitable<std::string> {
    b->raise();
    auto read = [] { return std::string("bytes"); };
    std::string bytes = co_await support::run_blocking(std::move(read));
    co_return bytes + " on " + support::thread_name().value_or("?");
  };
  // Calling the lambda only creates the awaitable, whose body does not run until something
  // launches it. The signal seen below, before any await, therefore comes from start_on_workers().
  auto started = support::start_on_workers(job(began));
  EXPECT_TRUE(began->wait());
  auto routine = [](support::StartedJob<std::string> j) -> support::FrameTask<std::string> {
    co_return co_await std::move(j);
  }(std::move(started));
  const std::string text = run_polls(routine);
  EXPECT_TRUE(text.starts_with("bytes on tarvo-worker-")) << text;
}
