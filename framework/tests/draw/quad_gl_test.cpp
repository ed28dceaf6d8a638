/*
 * Checks how appended geometry is grouped into draw calls and which GL calls a draw then makes.
 * The tests set state on quad() (texture, clip, pipeline, model matrix), append vertices and
 * indices, and either inspect the pending draw calls or draw them and read the recorded log in gl.
 * An append joins the open call while the state is equal and the capacity allows it; otherwise
 * another call is opened. Pending calls last until a draw, reset() or clear(), so tests that go
 * through several steps use these to start afresh. gl.clear() empties the log, so that a later
 * count covers just the steps after it.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "common/fixture.h"
#include "framework/camera.h"
#include "framework/material.h"
#include "framework/quad_gl.h"

using namespace framework;
using fwtest::FrameworkTest;

namespace {

// Position x holds the vertex's own number, so a test can follow an index through a draw call and
// tell which source vertex it reached, even after the batcher has renumbered it.
std::vector<QuadVertex> verts(std::size_t n, float tag = 0) {
  std::vector<QuadVertex> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = QuadVertex{{float(i), tag, 0}, {0, 0}, {1, 2, 3, 4}};
  return v;
}

// Index i names vertex i, so n has to be a multiple of 3 for whole triangles, and an append needs
// at least n vertices for all of them to be valid.
std::vector<std::uint16_t> fan(std::size_t n) {  // triangles 0,1,2 / 3,4,5 / ...
  std::vector<std::uint16_t> idx(n);
  for (std::size_t i = 0; i < n; ++i) idx[i] = static_cast<std::uint16_t>(i);
  return idx;
}

// Just a description with a chosen name: no GL object is made, so name, size and format can be
// varied one at a time.
window::Texture tex(unsigned name, unsigned w = 4, unsigned h = 4,
                    window::TextureFormat f = window::TextureFormat::RGBA8) {
  return window::Texture{name, w, h, f};
}

}  // namespace

// Materials are written against these texts (their varyings, attribute and uniform names),
// so they are pinned to the byte, blanks and line feeds included.
TEST(QuadGlShaders, BuiltInShaderTextsAreExactlyTheseBytes) {
  // The literals join into one string. It has no line feed after the closing brace, and the
  // comparison below covers that too.
  constexpr std::string_view default_vertex =
      "#version 100\n"
      "    attribute vec3 position;\n"
      "    attribute vec2 texcoord;\n"
      "    attribute vec4 color0;\n"
      "\n"
      "    varying lowp vec2 uv;\n"
      "    varying lowp vec4 color;\n"
      "\n"
      "    uniform mat4 Model;\n"
      "    uniform mat4 Projection;\n"
      "\n"
      "    void main() {\n"
      "        gl_Position = Projection * Model * vec4(position, 1);\n"
      "        color = color0 / 255.0;\n"
      "        uv = texcoord;\n"
      "    }";
  constexpr std::string_view default_fragment =
      "#version 100\n"
      "    varying lowp vec4 color;\n"
      "    varying lowp vec2 uv;\n"
      "\n"
      "    uniform sampler2D Texture;\n"
      "\n"
      "    void main() {\n"
      "        gl_FragColor = color * texture2D(Texture, uv) ;\n"
      "    }";
  constexpr std::string_view snapshot_vertex =
      "#version 100\n"
      "    attribute vec2 position;\n"
      "    attribute vec2 texcoord;\n"
      "\n"
      "    varying lowp vec2 uv;\n"
      "\n"
      "    void main() {\n"
      "        gl_Position = vec4(position, 0, 1);\n"
      "        uv = texcoord;\n"
      "    }";
  constexpr std::string_view snapshot_fragment =
      "#version 100\n"
      "    varying lowp vec2 uv;\n"
      "\n"
      "    uniform sampler2D Texture;\n"
      "\n"
      "    void main() {\n"
      "        gl_FragColor = texture2D(Texture, uv);\n"
      "    }";
  EXPECT_EQ(DEFAULT_VERTEX_SHADER, default_vertex);
  EXPECT_EQ(DEFAULT_FRAGMENT_SHADER, default_fragment);
  EXPECT_EQ(SNAPSHOT_VERTEX_SHADER, snapshot_vertex);
  EXPECT_EQ(SNAPSHOT_FRAGMENT_SHADER, snapshot_fragment);
  // The lengths stand apart from the texts: an edit that changes the length and is made both in a
  // shader and in its copy above still fails until the number here is changed as well.
  EXPECT_EQ(DEFAULT_VERTEX_SHADER.size(), 349u);
  EXPECT_EQ(DEFAULT_FRAGMENT_SHADER.size(), 180u);
  EXPECT_EQ(SNAPSHOT_VERTEX_SHADER.size(), 189u);
  EXPECT_EQ(SNAPSHOT_FRAGMENT_SHADER.size(), 142u);
}

class QuadGlTest : public FrameworkTest {};

TEST_F(QuadGlTest, CreationTakesSlotsZeroToThreeAndAppendsReindex) {
  EXPECT_EQ(quad().pipeline_slots(), 4u);
  auto v = verts(3);
  std::uint16_t idx[] = {0, 1, 2};
  quad().geometry(std::span<const QuadVertex>(v), idx);
  quad().geometry(std::span<const QuadVertex>(v), idx);
  ASSERT_EQ(quad().draw_calls_count(), 1u);
  auto dc = quad().draw_call(0);
  EXPECT_EQ(dc.vertices.size(), 6u);
  // The second append's own 0, 1, 2 become 3, 4, 5, because its vertices land behind the three
  // already in the call.
  EXPECT_EQ(std::vector<std::uint16_t>(dc.indices.begin(), dc.indices.end()),
            (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5}));
  // Triangles without a depth test use slot 0; lines with a depth test, set next, use slot 3. The
  // different pipeline is also why the third append opens a second call.
  EXPECT_EQ(dc.pipeline, GlPipeline{0});
  quad().draw_mode(DrawMode::Lines);
  quad().depth_test(true);
  quad().geometry(std::span<const QuadVertex>(v), idx);
  EXPECT_EQ(quad().draw_call(1).pipeline, GlPipeline{3});
}

TEST_F(QuadGlTest, StateChangesOpenDrawCallsOnlyWhenTheyDiffer) {
  auto v = verts(3);
  std::uint16_t idx[] = {0, 1, 2};
  auto append = [&] { quad().geometry(std::span<const QuadVertex>(v), idx); };
  struct Case {
    const char* name;
    std::function<void()> steps;
    std::size_t opened;  // draw calls the steps open
  };
  // NaN differs from itself, so a model matrix holding one never equals the open call's copy. Each
  // of the three appends in that case therefore opens a call, although the matrix is pushed once.
  Mat4 nan_model = Mat4::identity();
  nan_model.m[0] = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"A, B, A",
       [&] {
         // The call opened before the steps doesn't have texture 5, so the first append here opens
         // one too. Going back to 5 doesn't rejoin the earlier call with that texture, as just the
         // last call can be continued: 3 in all.
         quad().texture(tex(5));
         append();
         quad().texture(tex(6));
         append();
         quad().texture(tex(5));
         append();
       },
       3},
      {"same name, other width",
       [&] {
         quad().texture(tex(5));
         append();
         quad().texture(tex(5, 8));
         append();
       },
       2},
      {"same name, other format",
       [&] {
         quad().texture(tex(5));
         append();
         quad().texture(tex(5, 4, 4, window::TextureFormat::RGB8));
         append();
       },
       2},
      {"identity model pushed",
       [&] {
         // The model is compared by value, not by its depth in the stack, so another identity on
         // top changes nothing.
         append();
         quad().push_model_matrix(Mat4::identity());
         append();
       },
       0},
      {"NaN model",
       [&] {
         quad().push_model_matrix(nan_model);
         append();
         append();
         append();
       },
       3},
      {"pop on a single matrix",
       [&] {
         // The last matrix stays when popped, so the model is still the identity and the open call
         // continues.
         append();
         quad().pop_model_matrix();
         append();
       },
       0},
      {"clip change",
       [&] {
         // The first scissor() differs from the call's clip and opens one call; the second gives
         // an equal rectangle and opens none.
         append();
         quad().scissor(IRect{0, 0, 5, 5});
         append();
         quad().scissor(IRect{0, 0, 5, 5});
         append();
       },
       1},
      {"pipeline set to the same value",
       [&] {
         // Unlike the clip, setting the pipeline ends the open call even when the value is the one
         // already set.
         append();
         quad().pipeline(std::nullopt);
         append();
       },
       1},
  };
  for (const Case& c : cases) {
    // Each case has to start from the same state whatever ran before it. The pop case, which
    // follows the NaN one and expects 0, also relies on reset() dropping the pushed NaN matrix.
    quad().reset();
    quad().draw_mode(DrawMode::Triangles);
    quad().pipeline(std::nullopt);
    quad().scissor(std::nullopt);
    append();  // opens the first call; the steps then continue it or not
    // Taken after the opening append, so that call isn't counted among those the steps open.
    std::size_t before = quad().draw_calls_count();
    c.steps();
    EXPECT_EQ(quad().draw_calls_count() - before, c.opened) << c.name;
  }
}

TEST_F(QuadGlTest, CapacityEdgesSplitOversizedAppendsAndDropInvalidPrimitives) {
  // From here a call holds at most 9 vertices and 12 indices.
  quad().update_drawcall_capacity(*ctx, 9, 12);
  // Exactly max_vertices: one fresh call, filled; the next append opens another.
  auto nine = verts(9);
  auto idx9 = fan(9);
  testing::internal::CaptureStderr();
  quad().geometry(std::span<const QuadVertex>(nine), idx9);
  EXPECT_EQ(quad().draw_calls_count(), 1u);
  // Three more vertices would make 12 in a call of 9. The spans refer to temporaries that end with
  // this statement, so geometry() has to copy what it is given.
  quad().geometry(std::span<const QuadVertex>(verts(3)), std::span<const std::uint16_t>(fan(3)));
  EXPECT_EQ(quad().draw_calls_count(), 2u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // max_vertices + 1 (and more indices than fit): split into whole triangles, nothing lost.
  quad().reset();
  auto twelve = verts(12, 7);
  auto idx12 = fan(15);
  // Triangle 0, 5, 11 joins vertices from far apart in the append. A triangle can't span two
  // calls, so the call it lands in needs its own copies of all three.
  idx12[12] = 0, idx12[13] = 5, idx12[14] = 11;  // a fifth triangle reusing vertices
  quad().geometry(std::span<const QuadVertex>(twelve), idx12);
  std::size_t total_indices = 0;
  std::vector<float> seen;
  for (std::size_t i = 0; i < quad().draw_calls_count(); ++i) {
    auto dc = quad().draw_call(i);
    EXPECT_LE(dc.vertices.size(), 9u);
    EXPECT_EQ(dc.indices.size() % 3, 0u);
    // Indices are local to their call. Reading x back through them gives the source vertex
    // numbers, so `seen` rebuilds the original index order wherever the split fell.
    for (std::uint16_t k : dc.indices) {
      ASSERT_LT(k, dc.vertices.size());
      seen.push_back(dc.vertices[k].position[0]);
    }
    total_indices += dc.indices.size();
  }
  EXPECT_EQ(total_indices, 15u);
  EXPECT_EQ(seen, (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 5, 11}));

  // A primitive pointing past the append's vertices is dropped, with one warning.
  quad().reset();
  // With three vertices the valid indices are 0 to 2. The first triangle stays, while 0, 1, 3 and
  // 3, 2, 9 are dropped, which leaves 3 indices.
  std::uint16_t bad[] = {0, 1, 2, 0, 1, 3, 3, 2, 9};
  testing::internal::CaptureStderr();
  quad().geometry(std::span<const QuadVertex>(verts(3)), bad);
  std::string err = testing::internal::GetCapturedStderr();
  // Warnings are counted by their line feeds: two dropped triangles, yet one line.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
  ASSERT_EQ(quad().draw_calls_count(), 1u);
  EXPECT_EQ(quad().draw_call(0).indices.size(), 3u);
}

TEST_F(QuadGlTest, LongAppendsAreOffsetAndCheckedOverEveryIndex) {
  // 39 indices: the index walks take them in blocks, with some left over.
  auto v = verts(39);
  auto idx = fan(39);
  // Reversed, the largest index comes first, so neither the offsets nor the range check can rely
  // on ascending order.
  std::reverse(idx.begin(), idx.end());
  quad().geometry(std::span<const QuadVertex>(v), idx);
  quad().geometry(std::span<const QuadVertex>(v), idx);
  ASSERT_EQ(quad().draw_calls_count(), 1u);
  std::vector<std::uint16_t> want(idx.begin(), idx.end());
  // The second append is moved by the 39 vertices before it: its 38 becomes 77 and its 0 becomes
  // 39.
  for (std::uint16_t i : idx) want.push_back(static_cast<std::uint16_t>(i + 39));
  const auto dc = quad().draw_call(0);
  EXPECT_EQ(std::vector<std::uint16_t>(dc.indices.begin(), dc.indices.end()), want);

  // One index past the vertices, in a whole block or among those left over, drops just its
  // primitive.
  for (std::size_t at : {5u, 20u, 37u}) {
    quad().reset();
    auto bad = fan(39);
    // 39 is the first index past vertices 0 to 38. Position 5 lies in the triangle at 3 to 5, 20
    // in the one at 18 to 20, and 37 in the last one; each time 39 - 3 = 36 indices remain.
    bad[at] = 39;
    testing::internal::CaptureStderr();
    quad().geometry(std::span<const QuadVertex>(v), bad);
    // The text isn't checked here, but the call is needed: it ends the capture, and gtest allows
    // one stderr capture at a time.
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(quad().draw_calls_count(), 1u) << at;
    EXPECT_EQ(quad().draw_call(0).indices.size(), 36u) << at;
  }
}

TEST_F(QuadGlTest, NewCapacityLeavesPendingCallsIntactAndReplacesBuffersWhenReopened) {
  quad().geometry(std::span<const QuadVertex>(verts(30)), std::span<const std::uint16_t>(fan(30)));
  quad().draw(*ctx, Mat4::identity());  // creates the GPU buffers of slot 0
  // These 30 vertices and 30 indices exceed the 16 and 24 set next, so they fit only if the
  // pending call keeps the capacity it was opened with.
  quad().geometry(std::span<const QuadVertex>(verts(30)), std::span<const std::uint16_t>(fan(30)));
  gl.clear();
  quad().update_drawcall_capacity(*ctx, 16, 24);
  quad().draw(*ctx, Mat4::identity());
  // GL mode 4 is triangles and type 5123 is unsigned short. All 30 indices go out in one call,
  // from the old buffers, as nothing is deleted yet.
  EXPECT_EQ(gl.log("glDrawElementsInstanced"),
            (std::vector<std::string>{"glDrawElementsInstanced(4, 30, 5123, null, 1)"}));
  EXPECT_EQ(gl.count("glDeleteBuffers"), 0u);
  // Opening slot 0 again is what gives it the new capacity; its GPU buffers are replaced at the
  // draw that follows.
  quad().geometry(std::span<const QuadVertex>(verts(3)), std::span<const std::uint16_t>(fan(3)));
  gl.clear();
  quad().draw(*ctx, Mat4::identity());
  EXPECT_EQ(gl.count("glDeleteBuffers"), 2u);  // the old vertex and index buffers
  // A vertex takes 24 bytes: three position floats, two uv floats and four colour bytes.
  EXPECT_EQ(gl.log("glBufferData")[0], "glBufferData(34962, 384, null, 35040)");  // 16 x 24 bytes
}

TEST_F(QuadGlTest, RecordsBeyondTheRecentMostGiveTheirStorageBack) {
  auto frame = [&](std::size_t calls) {
    for (std::size_t i = 0; i < calls; ++i) {
      quad().texture(tex(static_cast<unsigned>(10 + i % 2)));  // alternating: one call each
      quad().geometry(std::span<const QuadVertex>(verts(3)), std::span<const std::uint16_t>(fan(3)));
    }
    // A failed ASSERT leaves just this lambda, so the draw is skipped but the calling test goes
    // on.
    ASSERT_EQ(quad().draw_calls_count(), calls);
    quad().draw(*ctx, Mat4::identity());
  };
  frame(40);
  EXPECT_EQ(quad().draw_call_records_with_storage(), 40u);
  // A second's worth of ordinary frames keeps the busy frame's records: it may come again.
  for (int i = 0; i < 59; ++i) frame(2);
  EXPECT_EQ(quad().draw_call_records_with_storage(), 40u);
  gl.clear();
  frame(2);
  EXPECT_EQ(quad().draw_call_records_with_storage(), 2u);
  EXPECT_EQ(quad().draw_call_records(), 40u);        // the records themselves stay
  EXPECT_EQ(gl.count("glDeleteBuffers"), 2u * 38u);  // a vertex and an index buffer each

  // A record opened again gets its full capacity back, on the CPU and on the GPU.
  gl.clear();
  frame(3);
  EXPECT_EQ(quad().draw_call_records_with_storage(), 3u);
  // Records 0 and 1 kept their buffers, so just the third is allocated anew: one vertex buffer and
  // one index buffer, the latter with room for 5000 two-byte indices.
  EXPECT_EQ(gl.log("glBufferData"),
            (std::vector<std::string>{"glBufferData(34962, 240000, null, 35040)",  // 10000 x 24 bytes
                                      "glBufferData(34963, 10000, null, 35040)"}));
  EXPECT_EQ(quad().draw_call(0).vertices.size(), 0u);  // drawn: nothing pending
  for (int i = 0; i < 3; ++i) {
    quad().texture(tex(static_cast<unsigned>(10 + i % 2)));
    // 9000 vertices fit the full capacity of 10000. A record that came back smaller would split or
    // refuse the append, and the count or the size below would differ.
    quad().geometry(std::span<const QuadVertex>(verts(9000)), std::span<const std::uint16_t>(fan(3)));
  }
  EXPECT_EQ(quad().draw_calls_count(), 3u);
  EXPECT_EQ(quad().draw_call(2).vertices.size(), 9000u);
}

TEST_F(QuadGlTest, DrawFlipsTheClipAndDrawsNothingWhenEmpty) {
  quad().draw(*ctx, Mat4::identity());
  EXPECT_EQ(gl.count("glDrawElementsInstanced"), 0u);
  EXPECT_EQ(quad().draw_calls_count(), 0u);

  quad().scissor(IRect{10, 20, 100, 50});
  quad().geometry(std::span<const QuadVertex>(verts(3)), std::span<const std::uint16_t>(fan(3)));
  gl.clear();
  quad().draw(*ctx, Mat4::identity());
  // The clip is given from the top of the window, while GL counts from the bottom: 720 - 20 - 50 =
  // 650.
  EXPECT_EQ(gl.log("glScissor").back(), "glScissor(10, 650, 100, 50)");
  EXPECT_EQ(gl.count("glDrawElementsInstanced"), 1u);
}

TEST_F(QuadGlTest, ClearDropsTheBatch) {
  quad().geometry(std::span<const QuadVertex>(verts(3)), std::span<const std::uint16_t>(fan(3)));
  // The pending triangle is discarded, not drawn first: the later draw() finds an empty batch,
  // while the clear itself reaches GL once.
  quad().clear(*ctx, Color{0.5f, 0, 0, 1});
  quad().draw(*ctx, Mat4::identity());
  EXPECT_EQ(gl.count("glDrawElementsInstanced"), 0u);
  EXPECT_EQ(gl.count("glClear"), 1u);
}

TEST_F(QuadGlTest, UniformsAreCopiedPerDrawCallAndTexturesPerBatch) {
  gl.uniform_locations = {{"Tint", 7}, {"Mask", 8}, {"Other", 9}};
  MaterialParams params;
  params.uniforms = {{"Tint", window::UniformType::Float4}};
  params.textures = {"Mask"};
  auto m = load_material("v", "f", params);
  ASSERT_TRUE(m);
  std::array<float, 4> tint{1, 2, 3, 4};
  gl_use_material(*m);
  m->set_uniform("Tint", tint);
  quad().geometry(std::span<const QuadVertex>(verts(3)), std::span<const std::uint16_t>(fan(3)));
  m->set_uniform("Tint", tint);  // same value again: still a new draw call
  quad().geometry(std::span<const QuadVertex>(verts(3)), std::span<const std::uint16_t>(fan(3)));
  EXPECT_EQ(quad().draw_calls_count(), 2u);

  testing::internal::CaptureStderr();
  m->set_uniform("Nope", tint);
  // A float is 4 bytes against the 16 of a Float4. Unknown names and wrong sizes are reported and
  // the program goes on, whereas an unknown texture name below stops it.
  m->set_uniform("Tint", 1.0f);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Trying to set non-existing uniform: Nope\n"
            "Trying to set uniform Tint sized 16 bytes value of 4 bytes\n");

  EXPECT_EQ(fwtest::panic_message([&] { m->set_texture("mask", Texture2D{tex(3)}); }),
            "can't find texture with name 'mask', there is only this names: [\"Mask\"]");
  // Texture names are matched with their case, so "Mask" is found where "mask" was not. The
  // texture set here fills the slot that the second material's unset sampler is checked against
  // below.
  m->set_texture("Mask", Texture2D{tex(3)});
  gl.clear();
  quad().draw(*ctx, Mat4::identity());
  // The uniform block: Projection, Model, _Time, then Tint.
  ASSERT_EQ(gl.count("glUniform4fv"), 2u);

  // An unset sampler of another material in the same bindings slot binds the empty texture,
  // not what the slot held before.
  MaterialParams other;
  other.textures = {"Other"};
  auto m2 = load_material("v", "f2", other);
  ASSERT_TRUE(m2);
  gl_use_material(*m2);
  quad().geometry(std::span<const QuadVertex>(verts(3)), std::span<const std::uint16_t>(fan(3)));
  gl.clear();
  quad().draw(*ctx, Mat4::identity());
  auto log = gl.log();
  // 33986 is GL_TEXTURE0 + 2. The bind belonging to that unit is the entry right after its
  // activation, so the find must succeed before the iterator is advanced.
  auto unit2 = std::find(log.begin(), log.end(), "glActiveTexture(33986)");
  ASSERT_NE(unit2, log.end());
  EXPECT_EQ(*(unit2 + 1), "glBindTexture(3553, 0)");
}

TEST_F(QuadGlTest, APendingCallsUniformBlockThatNoLongerFitsItsPipelineStopsTheDraw) {
  // The call copies its material's block when opened; when that material is destroyed and
  // another with a smaller block takes its slot before the draw, copying the old block in
  // would write past the new one.
  gl.uniform_locations = {{"Tint", 7}, {"Scale", 8}};
  // A Float4 brings the block to 144 + 16 = 160 bytes, the Float1 of the second material to 144 +
  // 4 = 148.
  MaterialParams wide;
  wide.uniforms = {{"Tint", window::UniformType::Float4}};
  auto first = load_material("v", "f", wide);
  ASSERT_TRUE(first);
  gl_use_material(*first);
  quad().geometry(std::span<const QuadVertex>(verts(3)), std::span<const std::uint16_t>(fan(3)));
  // The pending call still refers to the pipeline by its slot, so after this it meets whatever
  // takes that slot next.
  first->destroy();
  MaterialParams narrow;
  narrow.uniforms = {{"Scale", window::UniformType::Float1}};
  auto second = load_material("v", "f", narrow);
  ASSERT_TRUE(second);
  ASSERT_EQ(second->pipeline, first->pipeline);  // the freed slot is taken again
  // Projection, Model and _Time come first: 64 + 64 + 16 bytes.
  EXPECT_EQ(fwtest::panic_message([&] { quad().draw(*ctx, Mat4::identity()); }),
            fmt::format("{}: the uniform block of a draw call has 160 bytes, the pipeline's 148",
                        first->pipeline.debug()));
}

TEST_F(QuadGlTest, ScreenTextureIsMadeAgainWhenTheFormatChangesAtTheSameSize) {
  // The name _ScreenTexture in the fragment text is what makes a material's draws take a copy of
  // the target first.
  auto m = load_material("v", "uniform sampler2D _ScreenTexture;", {});
  ASSERT_TRUE(m);
  auto target_of = [&](window::TextureFormat format) {
    window::TextureParams params;
    params.format = format;
    params.width = 1280;  // the window's size, so only the format tells them apart
    params.height = 720;
    window::Texture t = window::Texture::new_render_texture(*ctx, params);
    return RenderTarget{window::RenderPass::create(*ctx, t, std::nullopt), Texture2D{t}};
  };
  auto draw_into = [&](std::optional<RenderTarget> rt) {
    if (rt) {
      Camera2D cam;
      cam.render_target = *rt;
      set_camera(cam);
    } else {
      set_default_camera();
    }
    gl_use_material(*m);
    quad().geometry(std::span<const QuadVertex>(verts(3)), std::span<const std::uint16_t>(fan(3)));
    // The copy is made when the batch is drawn, so the flush has to come before screen_texture()
    // is read.
    get_internal_gl().flush();
    return *quad().screen_texture();
  };
  const window::Texture rgba = draw_into(target_of(window::TextureFormat::RGBA8));
  EXPECT_EQ(rgba.format, window::TextureFormat::RGBA8);
  const window::Texture rgb = draw_into(target_of(window::TextureFormat::RGB8));
  EXPECT_EQ(rgb.format, window::TextureFormat::RGB8);
  EXPECT_NE(rgb.texture, rgba.texture);
  // The window's copy is RGBA again, though the size is the same.
  const window::Texture window_copy = draw_into(std::nullopt);
  EXPECT_EQ(window_copy.format, window::TextureFormat::RGBA8);
  EXPECT_NE(window_copy.texture, rgb.texture);
}

TEST_F(QuadGlTest, ScreenTexturePassFollowsTheTargetSize) {
  auto m = load_material("v", "uniform sampler2D _ScreenTexture;", {});
  ASSERT_TRUE(m);
  RenderTarget small = render_target(64, 32), big = render_target(128, 64);
  auto draw_into = [&](const RenderTarget& rt) {
    Camera2D cam;
    cam.render_target = rt;
    set_camera(cam);
    gl_use_material(*m);
    quad().geometry(std::span<const QuadVertex>(verts(3)), std::span<const std::uint16_t>(fan(3)));
    get_internal_gl().flush();
  };
  // The first draw makes the 64 x 32 copy and the second repeats that size. The log is then
  // cleared, so the one deleted framebuffer counted below comes from the change to 128 x 64.
  draw_into(small);
  ASSERT_TRUE(quad().screen_texture());
  EXPECT_EQ(quad().screen_texture()->width, 64u);
  draw_into(small);
  gl.clear();
  draw_into(big);
  EXPECT_EQ(quad().screen_texture()->width, 128u);
  EXPECT_EQ(gl.count("glDeleteFramebuffers"), 1u);  // the pass of the old size is freed
  // The snapshot quad draws first (6 indices), then the call itself.
  EXPECT_EQ(gl.log("glDrawElementsInstanced").front(), "glDrawElementsInstanced(4, 6, 5123, null, 1)");

  // Window target: a render texture of the window size, filled by a copy.
  set_default_camera();
  gl.clear();
  gl_use_material(*m);
  quad().geometry(std::span<const QuadVertex>(verts(3)), std::span<const std::uint16_t>(fan(3)));
  get_internal_gl().flush();
  EXPECT_EQ(quad().screen_texture()->width, 1280u);
  EXPECT_EQ(gl.log("glCopyTexImage2D").size(), 1u);
  // The arguments are the 2D target, level 0, format 6408 (GL_RGBA), origin 0, 0, the window's
  // 1280 x 720 and no border.
  EXPECT_EQ(gl.log("glCopyTexImage2D")[0], "glCopyTexImage2D(3553, 0, 6408, 0, 0, 1280, 720, 0)");
}
