// The "flavor" asset the update check is sent with.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "service/client/session.h"
#include "framework/context.h"
#include "support/frame_task.h"
#include "engine/testing/headless.h"
#include "support/testing/temp_dir.h"
#include "support/testing/eventually.h"

namespace {

// Wraps the load in a coroutine so that the test can drive it by polling, the way a frame loop
// would.
support::FrameTask<std::string> flavor() {
  auto job = tarvo::client::load_flavor();
  co_return co_await std::move(job);
}

TEST(Flavor, IsTheTrimmedTextOrNoneWhenUnreadable) {
  struct Case {
    const char* what;
    std::optional<std::string> bytes;  // none: no file
    const char* flavor;
  };
  // A readable file that trims to nothing gives an empty flavor, not "none"; "none" stands for a
  // missing file or for bytes such as 0xff, which never occur in UTF-8.
  const Case cases[] = {
      {"white space only", std::string(" \t\n\r\n"), ""},
      {"trimmed", std::string("\n  steam \t\n"), "steam"},
      {"missing", std::nullopt, "none"},
      {"not UTF-8", std::string("be\xff\xfeta"), "none"},
  };
  engine::testing::HeadlessContext headless;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::testing::TempDir assets;
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the load starts.
    if (c.bytes) std::ofstream(assets.path() / "flavor", std::ios::binary) << *c.bytes;
    framework::set_assets_folder(assets.path().string());
    auto task = flavor();
    ASSERT_TRUE(support::testing::eventually([&] { return task.poll(); }));
    EXPECT_EQ(task.take_result(), c.flavor);
  }
}

}  // namespace
