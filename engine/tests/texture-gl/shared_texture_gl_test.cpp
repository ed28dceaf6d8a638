/*
 * Checks shared textures and the engine viewport against a live GL context, with each body run
 * inside a window's first frame. Dropping the last copy of a texture only queues it;
 * delete_pending_textures later frees the GL name and removes the entry from the framework's list.
 * The other tests check that filter and mipmap calls keep the current binding, and which source
 * decides the viewport.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <thread>

#include "engine/ext/shared_texture.h"
#include "engine/ext/viewport.h"
#include "framework/testing/gl_window.h"
#include "framework/context.h"
#include "framework/texture.h"
#include "window/graphics/context.h"
#include "window/native/gl/gl_functions.h"

namespace {

using namespace window::gl;
using engine::SharedTexture;
using framework::testing::in_first_frame;

// The driver's own answer on whether a texture name is alive (the engine's table has no
// glIsTexture; the test asks GLX for it).
bool is_texture(GLuint id) {
  using GetProc = void* (*)(const unsigned char*);
  using IsTexture = unsigned char (*)(GLuint);
  // Looked up once, on the first call, and kept for the process; the library stays open because
  // the pointer leads into it. If the lookup fails, each call adds a test failure and returns
  // false.
  static IsTexture fn = [] {
    void* lib = dlopen("libGL.so.1", RTLD_NOW | RTLD_GLOBAL);
    auto get = lib ? reinterpret_cast<GetProc>(dlsym(lib, "glXGetProcAddressARB")) : nullptr;
    return get ? reinterpret_cast<IsTexture>(get(reinterpret_cast<const unsigned char*>("glIsTexture")))
               : nullptr;
  }();
  if (!fn) ADD_FAILURE() << "no glIsTexture";
  return fn && fn(id);
}

// Looks for the framework's own record of the texture, which is separate from whether GL still
// knows the name.
bool listed(const framework::Texture2D& t) {
  for (const auto& x : framework::get_context().texture_list)
    if (x == t) return true;
  return false;
}

TEST(SharedTextureGl, LastReleaseOnAWorkerIsDeletedAtTheNextFrameEnd) {
  in_first_frame([] {
    // Empties the queue first, so the counts below concern this test's texture alone.
    engine::delete_pending_textures();
    auto a = std::make_unique<SharedTexture>(
        SharedTexture::from_image(framework::Image::gen_image_color(4, 2, framework::WHITE)));
    // The plain handle and the id are kept aside so that both can still be looked up after every
    // owner is gone.
    const framework::Texture2D tex = a->texture();
    const GLuint id = a->id();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(a->width(), 4);
    EXPECT_EQ(a->height(), 2);
    auto b = std::make_unique<SharedTexture>(*a);

    a.reset();  // one copy left
    EXPECT_EQ(engine::pending_texture_count(), 0u);
    engine::delete_pending_textures();
    EXPECT_TRUE(is_texture(id));

    // The worker owns the last copy, and join makes sure its release is done before the count is
    // read. No GL context is current on that thread, so the texture can only be queued there.
    std::thread([b = std::move(b)]() mutable { b.reset(); }).join();
    EXPECT_EQ(engine::pending_texture_count(), 1u);
    EXPECT_TRUE(is_texture(id)) << "released on the worker, but not deleted there";
    EXPECT_TRUE(listed(tex));

    engine::delete_pending_textures();
    EXPECT_FALSE(is_texture(id));
    EXPECT_FALSE(listed(tex));
    EXPECT_EQ(engine::pending_texture_count(), 0u);

    // The placeholder holds no GPU texture and queues nothing.
    {
      SharedTexture placeholder;
    }
    EXPECT_EQ(engine::pending_texture_count(), 0u);
  });
}

TEST(SharedTextureGl, FiltersAndMipmapsLeaveTheBindingAlone) {
  in_first_frame([] {
    auto t = SharedTexture::from_image(framework::Image::gen_image_color(8, 8, framework::WHITE));
    auto other = SharedTexture::from_image(framework::Image::gen_image_color(2, 2, framework::WHITE));
    glActiveTexture(GL_TEXTURE0);
    // A different texture is bound on purpose: if making mipmaps left its own texture bound, the
    // query below would show it.
    glBindTexture(GL_TEXTURE_2D, other.id());
    // Each glGetError call clears one recorded error, so the loop drains older ones that would
    // otherwise be blamed on with_mipmap.
    while (glGetError() != 0) {
    }
    // Equal addresses show that the call returns the same object, not a copy, so calls can be
    // chained.
    EXPECT_EQ(&t.with_mipmap(), &t);
    EXPECT_EQ(glGetError(), 0u);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), other.id());
    EXPECT_EQ(&t.with_filter(framework::FilterMode::Nearest), &t);
    EXPECT_EQ(glGetError(), 0u);
    // The placeholder has no GPU texture: making mipmaps leaves it, and GL, as they were.
    const SharedTexture placeholder;
    GLint before = 0, after = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &before);
    EXPECT_EQ(&placeholder.with_mipmap(), &placeholder);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(placeholder.id(), 0u);
    EXPECT_EQ(glGetError(), 0u);
  });
  engine::delete_pending_textures();
}

TEST(SharedTextureGl, ViewportFollowsOverrideThenTargetThenScreen) {
  in_first_frame([] {
    framework::QuadGl& gl = framework::get_context().quad_gl;
    const engine::Viewport screen{0, 0, static_cast<std::int32_t>(framework::screen_width()),
                                  static_cast<std::int32_t>(framework::screen_height())};
    ASSERT_GT(screen.width, 0);
    EXPECT_EQ(engine::current_viewport(), screen);
    EXPECT_FLOAT_EQ(engine::viewport_aspect(),
                    static_cast<float>(screen.width) / static_cast<float>(screen.height));

    // With no explicit viewport, the bound target's size counts: 300 / 100 gives an aspect of 3.
    framework::RenderTarget target = framework::render_target(300, 100);
    gl.render_pass(target.render_pass);
    EXPECT_EQ(engine::current_viewport(), (engine::Viewport{0, 0, 300, 100}));
    EXPECT_FLOAT_EQ(engine::viewport_aspect(), 3.0f);

    // The explicit viewport wins while the target is still bound, and its height of 200 is not
    // clamped to the target's 100: 50 / 200 = 0.25.
    gl.viewport(framework::IRect{10, 20, 50, 200});
    EXPECT_EQ(engine::current_viewport(), (engine::Viewport{10, 20, 50, 200}));
    EXPECT_FLOAT_EQ(engine::viewport_aspect(), 0.25f);

    // Both the override and the pass must be cleared before the screen counts again, and the
    // target is destroyed only once it is no longer in use.
    gl.viewport(std::nullopt);
    gl.render_pass(std::nullopt);
    EXPECT_EQ(engine::current_viewport(), screen);
    target.destroy();
  });
}

}  // namespace
