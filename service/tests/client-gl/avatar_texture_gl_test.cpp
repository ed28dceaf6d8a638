// A real avatar goes from the fake service through the user cache into a GL texture with
// mipmaps, made on the window thread.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <fmt/format.h>

#include "service/client/cache.h"
#include "service/client/model/user.h"
#include "service/client/user_cache.h"
#include "service/testing/fake_service.h"
#include "service/testing/service_scope.h"
#include "framework/context.h"
#include "framework/testing/gl_window.h"
#include "support/panic.h"
#include "support/runtime.h"
#include "support/testing/temp_dir.h"

namespace {

using framework::testing::in_first_frame;

// The driver's own view of a texture's minifying filter (the engine's table has no getter).
int min_filter_of(unsigned texture) {
  using GetProc = void* (*)(const unsigned char*);
  using Bind = void (*)(unsigned, unsigned);
  using GetParam = void (*)(unsigned, unsigned, int*);
  // Every failed lookup below ends in -1, which no GL filter has as its value, so a missing
  // library or entry point shows up as a failed comparison in the test and not as a call through a
  // null pointer.
  void* lib = dlopen("libGL.so.1", RTLD_NOW | RTLD_GLOBAL);
  auto get = lib ? reinterpret_cast<GetProc>(dlsym(lib, "glXGetProcAddressARB")) : nullptr;
  if (!get) return -1;
  auto bind = reinterpret_cast<Bind>(get(reinterpret_cast<const unsigned char*>("glBindTexture")));
  auto param = reinterpret_cast<GetParam>(get(reinterpret_cast<const unsigned char*>("glGetTexParameteriv")));
  if (!bind || !param) return -1;
  constexpr unsigned kTexture2D = 0x0DE1, kMinFilter = 0x2801;
  int value = -1;
  bind(kTexture2D, texture);
  // The query reads whichever texture is bound to the target, so the bind has to come first. If
  // the driver rejects the call and writes nothing, value stays -1.
  param(kTexture2D, kMinFilter, &value);
  bind(kTexture2D, 0);
  return value;
}

TEST(AvatarTextureGl, ARealAvatarBecomesAMipmappedTexture) {
  support::testing::TempDir dir;
  const auto png = (dir.path() / "a.png").string();
  // Width and height differ so that swapped dimensions would fail the size checks at the end.
  support::must(framework::Image::gen_image_color(8, 4, framework::WHITE).export_png(png), "png");

  tarvo::testing::FakeService api;
  tarvo::testing::ServiceScope scope(api.service_config());
  api.route("GET", "/tarvo-api/files/gl-avatar.png",
            tarvo::testing::FakeAnswer{200, support::testing::read_file(png), "image/png"});
  api.route("GET", "/tarvo-api/user/31",
            tarvo::testing::FakeAnswer{
                200, fmt::format(R"({{"id":31,"name":"gl","avatar":"{}/tarvo-api/files/gl-avatar.png"}})",
                                 api.origin())});
  support::Runtime rt;

  in_first_frame([&] {
    auto entered = rt.enter();
    tarvo::client::UserCache cache;
    cache.request(31);
    // The outer optional is empty while the load is still running; the inner one is empty when it
    // ended without a texture. The loop waits only for the outer one, so a failed load stops it at
    // once and fails the second ASSERT.
    std::optional<std::optional<engine::SharedTexture>> avatar;
    // Up to 2000 polls with 5 ms between them give the load about 10 seconds before the test
    // fails.
    for (int i = 0; i < 2000 && !avatar; ++i) {
      avatar = cache.avatar(31);
      if (!avatar) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(avatar.has_value());
    ASSERT_TRUE(avatar->has_value());
    EXPECT_EQ((*avatar)->width(), 8);
    EXPECT_EQ((*avatar)->height(), 4);
    constexpr int kLinearMipmapLinear = 0x2703;
    EXPECT_EQ(min_filter_of((*avatar)->id()), kLinearMipmapLinear);
  });
}

}  // namespace
