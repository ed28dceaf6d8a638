#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/parallel.h"
#include "support/runtime.h"
#include "support/testing.h"
#include "support/thread.h"

namespace {

// Leaves the process less address space than another thread's stack needs, so the next
// thread is refused the way a starved machine refuses it.
void starve_address_space() {
  std::ifstream statm("/proc/self/statm");
  unsigned long long pages = 0;
  statm >> pages;
  const unsigned long long in_use = pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
  rlimit stack{};
  ::getrlimit(RLIMIT_STACK, &stack);
  // A new thread's stack is the stack limit (32 MiB when there is none); leave half of it.
  const unsigned long long stack_size = stack.rlim_cur == RLIM_INFINITY ? 32ull << 20 : stack.rlim_cur;
  rlimit limit{};
  ::getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = in_use + std::min(stack_size / 2, 4ull << 20);
  ::setrlimit(RLIMIT_AS, &limit);
}

TEST(SpawnThread, StartsTheThread) {
  int seen = 0;
  auto t = support::spawn_thread([&seen] { seen = 7; });
  ASSERT_TRUE(t.has_value());
  t->join();
  EXPECT_EQ(seen, 7);
}

// A long-lived thread has its name and its own alternate signal stack before its body runs,
// and a panic in the body ends that thread, not the process.
TEST(SpawnNamedThread, NamesTheThreadGivesItASignalStackAndContainsAPanic) {
  support::testing::QuietPanics quiet;
  for (bool required : {false, true}) {
    SCOPED_TRACE(required ? "required" : "optional");
    std::optional<std::string> name;
    bool own_stack = false, after_panic = false;
    auto body = [&] {
      name = support::thread_name();
      stack_t ss{};
      own_stack = sigaltstack(nullptr, &ss) == 0 && !(ss.ss_flags & SS_DISABLE);
      support::panic("the body gave up");
      after_panic = true;
    };
    std::thread t;
    if (required) {
      t = support::spawn_required_named_thread("named-required", body);
    } else {
      auto spawned = support::spawn_named_thread("named", body);
      ASSERT_TRUE(spawned.has_value());
      t = std::move(*spawned);
    }
    t.join();
    EXPECT_EQ(name, required ? "named-required" : "named");
    EXPECT_TRUE(own_stack);
    EXPECT_FALSE(after_panic);
  }
}

TEST(SpawnThreadDeathTest, ARefusedThreadIsAnErrorOrExactlyThePanicText) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit leaves";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports every outcome on one line; the parent checks that line.
  EXPECT_EXIT(
      {
        starve_address_space();
        auto t = support::spawn_thread([] {});
        if (t) {
          t->join();
          std::fprintf(stderr, "the thread started\n");
          std::_Exit(1);
        }
        auto required = support::catch_panic([] { support::spawn_required_thread([] {}).join(); });
        // A runtime cannot go on without its workers.
        auto runtime =
            support::catch_panic([] { support::Runtime rt(support::Runtime::Options{.workers = 2}); });
        // A parallel loop does the chunks of refused threads itself.
        std::vector<int> slots(8, 0);
        support::parallel_for(slots.size(), 4, [&](std::size_t begin, std::size_t end) {
          for (std::size_t i = begin; i < end; ++i) slots[i] += 1;
        });
        const auto filled = std::count(slots.begin(), slots.end(), 1);
        std::fprintf(stderr, "error=%s|panic=%s|runtime=%s|parallel=%d|\n", t.error().message().c_str(),
                     required ? "none" : std::string(required.error().payload_or_unknown()).c_str(),
                     runtime ? "none" : std::string(runtime.error().payload_or_unknown()).c_str(),
                     static_cast<int>(filled));
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0),
      "error=failed to spawn thread: [^|]+\\|panic=failed to spawn thread\\|"
      "runtime=failed to spawn thread\\|parallel=8\\|");
}

}  // namespace
