#include "support/parallel.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "support/thread.h"

namespace support {

namespace {

// The helper threads every parallel_for shares. A thread that finishes a chunk waits for
// the next one instead of ending, so a loop run many times (a blur pass per picture, an
// analysis per song) starts its threads once. A call takes all the helpers it needs at
// once, idle ones first and new ones for the rest, so each of its chunks runs on a thread
// of its own, and a chunk that itself calls parallel_for never waits on a busy helper.
class Helpers {
 public:
  // One thread and the job handed to it.
  class Helper {
   public:
    void give(std::function<void()> job) {
      std::lock_guard lock(mutex_);
      job_ = std::move(job);
      ready_.notify_one();
    }

   private:
    friend class Helpers;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::function<void()> job_;
  };

  // Up to `n` helpers, each to be given one job; fewer when the system refuses threads.
  std::vector<Helper*> take(std::size_t n) {
    std::vector<Helper*> out;
    out.reserve(n);
    std::lock_guard lock(mutex_);
    // Room for every helper to come back without allocating.
    idle_.reserve(idle_.size() + n);
    while (out.size() < n && !idle_.empty()) {
      out.push_back(idle_.back());
      idle_.pop_back();
    }
    while (out.size() < n) {
      auto* helper = new Helper;  // lives as long as its thread, which never ends
      auto thread = spawn_thread([this, helper] { serve(*helper); });
      if (!thread) {
        delete helper;
        break;
      }
      thread->detach();
      out.push_back(helper);
    }
    return out;
  }

 private:
  [[noreturn]] void serve(Helper& helper) {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(helper.mutex_);
        helper.ready_.wait(lock, [&] { return static_cast<bool>(helper.job_); });
        job = std::move(helper.job_);
        helper.job_ = nullptr;
      }
      job();  // never throws: parallel_for's jobs catch everything
      job = nullptr;
      std::lock_guard lock(mutex_);
      idle_.push_back(&helper);
    }
  }

  std::mutex mutex_;
  std::vector<Helper*> idle_;
};

// Never destroyed: its threads live as long as the process and may still be waiting when
// static destructors run.
Helpers& helpers() {
  static Helpers* h = new Helpers;
  return *h;
}

}  // namespace

void parallel_for(std::size_t count, std::size_t workers,
                  const std::function<void(std::size_t begin, std::size_t end)>& chunk) {
  if (count == 0) return;
  const std::size_t n = std::clamp<std::size_t>(workers, 1, count);
  // Chunk sizes differ by at most one: the first `extra` chunks take one more index.
  const std::size_t base = count / n;
  const std::size_t extra = count % n;
  auto bounds = [&](std::size_t c) {
    const std::size_t begin = c * base + std::min(c, extra);
    return std::pair{begin, begin + base + (c < extra ? 1 : 0)};
  };

  std::vector<std::exception_ptr> errors(n);
  auto run = [&](std::size_t c) {
    try {
      const auto [begin, end] = bounds(c);
      chunk(begin, end);
    } catch (...) {
      errors[c] = std::current_exception();
    }
  };
  if (n == 1) {
    run(0);
  } else {
    // What the helpers' jobs share, reached through one pointer so that each job fits in
    // its std::function without an allocation: nothing below throws while helpers run.
    struct Shared {
      decltype(run)* run_chunk = nullptr;
      std::mutex mutex;
      std::condition_variable done;
      std::size_t running = 0;  // chunks handed to helpers and not yet ended
    } shared;
    shared.run_chunk = &run;
    // Chunks whose thread the system refused run here: slower, but every result still
    // lands in its slot.
    std::vector<std::size_t> here;
    here.reserve(n);
    const auto taken = helpers().take(n - 1);
    shared.running = taken.size();
    for (std::size_t c = 1; c <= taken.size(); ++c) {
      taken[c - 1]->give([s = &shared, c] {
        (*s->run_chunk)(c);
        // Told under the lock: the caller cannot leave (and drop `shared`) before it is free.
        std::lock_guard lock(s->mutex);
        if (--s->running == 0) s->done.notify_one();
      });
    }
    here.push_back(0);
    for (std::size_t c = taken.size() + 1; c < n; ++c) here.push_back(c);
    for (std::size_t c : here) run(c);
    std::unique_lock lock(shared.mutex);
    shared.done.wait(lock, [&] { return shared.running == 0; });
  }
  for (auto& e : errors) {
    if (e) std::rethrow_exception(e);
  }
}

void parallel_for_weighted(std::span<const std::size_t> weights, std::size_t workers,
                           const std::function<void(std::size_t begin, std::size_t end)>& chunk) {
  const std::size_t count = weights.size();
  if (count == 0) return;
  std::size_t total = 0;
  for (std::size_t w : weights) total += w;
  const std::size_t n = std::clamp<std::size_t>(workers, 1, count);
  if (n == 1 || total == 0) {
    chunk(0, count);
    return;
  }
  // Range r ends at the first item whose preceding weight reaches r + 1 shares.
  std::vector<std::size_t> bounds{0};
  std::size_t before = 0;  // weight of the items before i
  for (std::size_t i = 0, r = 1; i < count && r < n; ++i) {
    before += weights[i];
    // Compared in 128 bits: before * n cannot overflow, total * r neither.
    if (static_cast<unsigned __int128>(before) * n >= static_cast<unsigned __int128>(total) * r) {
      if (i + 1 < count) bounds.push_back(i + 1);
      while (r < n && static_cast<unsigned __int128>(before) * n >= static_cast<unsigned __int128>(total) * r)
        ++r;
    }
  }
  bounds.push_back(count);
  const std::size_t ranges = bounds.size() - 1;
  parallel_for(ranges, ranges, [&](std::size_t begin, std::size_t end) {
    for (std::size_t r = begin; r < end; ++r) chunk(bounds[r], bounds[r + 1]);
  });
}

}  // namespace support
