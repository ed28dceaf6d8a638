#pragma once
// Keeps every worker of a runtime busy from construction until release() (or the end):
// no job of the runtime runs meanwhile. A test that must see a job still running after
// the call that starts it holds the workers over that call, however fast or busy the
// machine.

#include <atomic>
#include <cstddef>
#include <future>
#include <memory>

#include <asio/post.hpp>
#include <gtest/gtest.h>

#include "support/runtime.h"
#include "support/testing/eventually.h"

namespace support::testing {

class WorkersHeld {
 public:
  explicit WorkersHeld(support::Runtime& rt) {
    for (std::size_t i = 0; i < rt.worker_count(); ++i)
      asio::post(rt.io(), [released = released_, busy = busy_] {
        busy->fetch_add(1);
        released.wait_for(kHangLimit);
      });
    EXPECT_TRUE(eventually([&] { return busy_->load() == rt.worker_count(); }));
  }
  ~WorkersHeld() { release(); }
  WorkersHeld(const WorkersHeld&) = delete;
  WorkersHeld& operator=(const WorkersHeld&) = delete;
  void release() {
    if (!done_) release_.set_value();
    done_ = true;
  }

 private:
  std::promise<void> release_;
  std::shared_future<void> released_ = release_.get_future().share();
  std::shared_ptr<std::atomic<std::size_t>> busy_ = std::make_shared<std::atomic<std::size_t>>(0);
  bool done_ = false;
};

}  // namespace support::testing
