/*
 * Pins down the exact GL calls that the graphics context and its shaders, pipelines, buffers,
 * textures and render passes make. A fixture builds a context over a recording GL and a fake
 * display, and tests compare the recorded log with the expected text. Much of it concerns cached
 * state: a repeated setting should cost no call, yet deleting an object or uploading to one must
 * leave cache and GL in agreement. Broken preconditions are expected to panic, and the tests
 * compare the panic text. Clearing the log between steps is what limits each comparison to the
 * step under test.
 */
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "window/graphics/context.h"
#include "window/testing/fake_display.h"
#include "window/testing/recording_gl.h"

namespace window {
namespace {

using namespace gl;
using test::panic_message;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Member order matters: the context issues GL calls while it is being constructed, so `gl` has to
// exist before `ctx_holder`. Destruction runs the other way, so the context goes before the
// recording and the display it points to.
class GraphicsContextTest : public ::testing::Test {
 protected:
  explicit GraphicsContextTest(bool gl2_class = false) : ctx_holder(make(gl2_class)), ctx(*ctx_holder) {
    ctx.set_display(&display);
    // Drops the calls made by the context's own construction and restarts the name counter, so a
    // test can expect its first generated object to be 1.
    gl.clear();
    gl.next_name = 1;
  }

  std::unique_ptr<GraphicsContext> make(bool gl2_class) {
    // Must be set before construction, because the context reads the current binding then and
    // keeps it as its default framebuffer. This is the 7 in the later glBindFramebuffer
    // expectations.
    gl.framebuffer_binding = 7;
    return std::make_unique<GraphicsContext>(gl2_class);
  }

  Shader shader(ShaderMeta meta = {}) {
    auto s = Shader::create(ctx, "vs", "fs", meta);
    EXPECT_TRUE(s.has_value());
    return *s;
  }

  // A shader with one sampler and attributes "pos" (location 0) and "uv" (location 1).
  Pipeline simple_pipeline(PipelineParams params = {}) {
    // Locations are set before the pipeline is made, since it keeps the ones it finds at creation.
    // Changing these maps later affects new pipelines and not existing ones.
    gl.attrib_locations = {{"pos", 0}, {"uv", 1}};
    gl.uniform_locations = {{"Texture", 4}};
    Shader s = shader({.images = {"Texture"}, .uniforms = {}});
    BufferLayout layout[] = {BufferLayout{}};
    // Two Float2 attributes of 8 bytes each give a packed stride of 16, with "uv" at offset 8.
    VertexAttribute attrs[] = {{"pos", VertexFormat::Float2}, {"uv", VertexFormat::Float2}};
    return Pipeline::with_params(ctx, layout, attrs, s, params);
  }

  test::QuietPanics quiet;
  testing::RecordingGl gl;
  testing::FakeDisplay display;
  std::unique_ptr<GraphicsContext> ctx_holder;
  GraphicsContext& ctx;
};

// Sizes convert to integers by dropping the fraction and saturating: 972.9 becomes 972, NaN
// becomes 0, and ±1e12 stops at the limits of a 32-bit int. A plain C++ cast is undefined for NaN
// and for values out of range, so the conversion has to handle them itself.
TEST_F(GraphicsContextTest, DefaultPassTruncatesTheWindowSize) {
  struct Case {
    std::pair<float, float> size;
    std::string viewport;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case& c :
       {Case{{972.9f, 607.5f}, "glViewport(0, 0, 972, 607)"}, Case{{nan, 1.0f}, "glViewport(0, 0, 0, 1)"},
        Case{{1e12f, -1e12f}, "glViewport(0, 0, 2147483647, -2147483648)"}}) {
    gl.clear();
    struct FloatDisplay : testing::FakeDisplay {
      std::pair<float, float> size;
      std::pair<float, float> screen_size() const override { return size; }
    } fractional;
    fractional.size = c.size;
    ctx.set_display(&fractional);
    ctx.begin_default_pass(PassAction::nothing());
    // The context holds a pointer to `fractional`, which dies at the end of this iteration, so the
    // fixture's display is put back first.
    ctx.set_display(&display);
    EXPECT_EQ(gl.log("glViewport"), std::vector<std::string>{c.viewport});
  }
}

// A context without a display panics on a size query, and also on starting the default pass, which
// takes its viewport from the display.
TEST_F(GraphicsContextTest, WindowQueriesNeedADisplay) {
  ctx.set_display(nullptr);
  EXPECT_EQ(panic_message([&] { ctx.screen_size(); }), "called `Option::unwrap()` on a `None` value");
  EXPECT_EQ(panic_message([&] { ctx.begin_default_pass(PassAction::nothing()); }),
            "called `Option::unwrap()` on a `None` value");
  ctx.set_display(&display);
  EXPECT_EQ(ctx.screen_size(), std::pair(973.0f, 608.0f));
}

// Uses no fixture, because the fixture clears the very calls checked here.
TEST(GraphicsContextCreation, ReadsTheFramebufferAndBindsOneVertexArray) {
  testing::RecordingGl gl;
  gl.framebuffer_binding = 5;
  GraphicsContext ctx(false);
  EXPECT_THAT(gl.log(),
              ElementsAre("glGetIntegerv(36006) -> 5", "glGenVertexArrays(1) -> 1", "glBindVertexArray(1)"));
  EXPECT_EQ(ctx.default_framebuffer(), 5u);
  EXPECT_TRUE(ctx.instancing());
  // The constructor flag is the inverse of instancing(): a GL 2 class context reports no
  // instancing.
  GraphicsContext gl2(true);
  EXPECT_FALSE(gl2.instancing());
}

// The first application sets everything. The second repeats the program, scissor, depth and front
// face calls, while culling, blending and the colour mask are compared with cached values and
// skipped.
TEST_F(GraphicsContextTest, ApplyingTheSamePipelineAgainRepeatsOnlyTheUncachedCalls) {
  PipelineParams params;
  params.cull_face = CullFace::Back;
  params.depth_write = true;
  params.depth_test = Comparison::LessOrEqual;
  params.front_face_order = FrontFaceOrder::Clockwise;
  params.color_blend = BlendState{Equation::Add, BlendFactor::of(BlendValue::SourceAlpha),
                                  BlendFactor::one_minus(BlendValue::SourceAlpha)};
  params.color_write = ColorMask{true, true, true, false};
  Pipeline p = simple_pipeline(params);
  gl.clear();
  ctx.apply_pipeline(p);
  // The program is 3 because names restart at 1 in the fixture and creating the shader uses up the
  // two before it.
  EXPECT_THAT(gl.log(), ElementsAre(fmt::format("glUseProgram({})", 3), "glEnable(3089)", "glEnable(2929)",
                                    "glDepthFunc(515)", "glFrontFace(2304)", "glEnable(2884)",
                                    "glCullFace(1029)", "glEnable(3042)", "glBlendFunc(770, 771)",
                                    "glBlendEquationSeparate(32774, 32774)", "glColorMask(1, 1, 1, 0)"));
  gl.clear();
  ctx.apply_pipeline(p);
  EXPECT_THAT(gl.log(), ElementsAre("glUseProgram(3)", "glEnable(3089)", "glEnable(2929)", "glDepthFunc(515)",
                                    "glFrontFace(2304)"));
}

TEST_F(GraphicsContextTest, BlendStateIsCachedAndAlphaNeedsColour) {
  BlendState color{Equation::Add, BlendFactor::one(), BlendFactor::zero()};
  BlendState alpha{Equation::ReverseSubtract, BlendFactor::source_alpha_saturate(),
                   BlendFactor::of(BlendValue::DestinationAlpha)};
  ctx.set_blend(color, alpha);
  // The same pair again adds nothing to the log, which is why the expectation lists a single set
  // of calls.
  ctx.set_blend(color, alpha);
  EXPECT_THAT(gl.log(), ElementsAre("glEnable(3042)", "glBlendFuncSeparate(1, 0, 776, 772)",
                                    "glBlendEquationSeparate(32774, 32779)"));
  gl.clear();
  // Value factors compare by their value as well.
  BlendState other = color;
  // Changes just the destination factor, from zero to a value factor. The cache has to notice
  // this, or the old blend function would stay in force.
  other.dfactor = BlendFactor::of(BlendValue::SourceColor);
  ctx.set_blend(other, std::nullopt);
  // Without an alpha state the plain glBlendFunc is used and the colour equation is passed for
  // both halves. No glEnable appears, because blending is already on.
  EXPECT_THAT(gl.log(), ElementsAre("glBlendFunc(1, 768)", "glBlendEquationSeparate(32774, 32774)"));
  gl.clear();
  ctx.set_blend(std::nullopt, std::nullopt);
  EXPECT_THAT(gl.log(), ElementsAre("glDisable(3042)"));
  // Alpha blending on its own is refused with a panic, so callers have to supply a colour state
  // whenever they supply an alpha one.
  EXPECT_EQ(panic_message([&] { ctx.set_blend(std::nullopt, alpha); }), "AlphaBlend without ColorBlend");
}

TEST_F(GraphicsContextTest, StencilStateIsSetPerFaceAndCached) {
  StencilState s;
  // Front and back differ in every field, so swapping the faces or mixing up two fields would show
  // in the log. For the front, the three operations go to one call, the comparison, reference 1
  // and mask 0xFF (255) to the next, and the write mask 0x0F (15) to the last.
  s.front = {
      StencilOp::Replace, StencilOp::IncrementWrap, StencilOp::Invert, CompareFunc::Equal, 1, 0xFF, 0x0F};
  s.back = {StencilOp::Zero, StencilOp::DecrementClamp, StencilOp::Keep, CompareFunc::Always, 0, 1, 2};
  ctx.set_stencil(s);
  ctx.set_stencil(s);
  EXPECT_THAT(gl.log(),
              ElementsAre("glEnable(2960)", "glStencilOpSeparate(1028, 7681, 34055, 5386)",
                          "glStencilFuncSeparate(1028, 514, 1, 255)", "glStencilMaskSeparate(1028, 15)",
                          "glStencilOpSeparate(1029, 0, 7683, 7680)",
                          "glStencilFuncSeparate(1029, 519, 0, 1)", "glStencilMaskSeparate(1029, 2)"));
  gl.clear();
  ctx.set_stencil(std::nullopt);
  // Turning the stencil off is cached too: the second call leaves no trace.
  ctx.set_stencil(std::nullopt);
  EXPECT_THAT(gl.log(), ElementsAre("glDisable(2960)"));
}

// An attribute the shader does not have still takes up its space in the vertex. The stride is 8 +
// 12 + 8 = 28 and "uv" starts at 8 + 12 = 20; skipping "unused" in the sum would make "uv" read
// the wrong bytes.
TEST_F(GraphicsContextTest, IgnoredAttributeKeepsThePackedOffsetsOfTheOthers) {
  gl.attrib_locations = {{"pos", 0}, {"uv", 1}};
  Shader s = shader();
  BufferLayout layout[] = {BufferLayout{}};
  VertexAttribute attrs[] = {
      {"pos", VertexFormat::Float2}, {"unused", VertexFormat::Float3}, {"uv", VertexFormat::Float2}};
  Pipeline p = Pipeline::create(ctx, layout, attrs, s);
  ctx.apply_pipeline(p);
  // Buffers and textures are plain values, so a test can make up a GL name such as 40 without
  // creating anything.
  Buffer vb{96, 40, BufferType::VertexBuffer, std::nullopt};
  Buffer ib{12, 41, BufferType::IndexBuffer, IndexType::Short};
  gl.clear();
  ctx.apply_bindings({{vb}, ib, {}});
  EXPECT_THAT(gl.log(),
              ElementsAre("glBindBuffer(34963, 41)", "glBindBuffer(34962, 40)",
                          "glVertexAttribPointer(0, 2, 5126, 0, 28, null)", "glVertexAttribDivisor(0, 0)",
                          "glEnableVertexAttribArray(0)", "glVertexAttribPointer(1, 2, 5126, 0, 28, 20)",
                          "glVertexAttribDivisor(1, 0)", "glEnableVertexAttribArray(1)"));
  gl.clear();
  // Identical bindings on the same pipeline cost no GL call, attribute pointers included.
  ctx.apply_bindings({{vb}, ib, {}});
  EXPECT_THAT(gl.log(), IsEmpty());
}

// A matrix is passed as four Float4 columns at consecutive locations. "model" at location 1 fills
// 1 to 4 at offsets 0, 16, 32 and 48, and "uv" follows at 64, for a stride of 72. The calls come
// in order of location, not in the order the attributes are listed.
TEST_F(GraphicsContextTest, Mat4AttributeTakesFourLocations) {
  gl.attrib_locations = {{"uv", 0}, {"model", 1}};
  Shader s = shader();
  // A stride of 0 asks for the packed size to be computed. The step of 2 on the second layout
  // becomes the divisor of all five locations fed by that buffer.
  BufferLayout layout[] = {BufferLayout{}, BufferLayout{0, VertexStep::PerInstance, 2}};
  // "pos" has no location in this shader, so buffer 0 produces no attribute calls at all.
  VertexAttribute attrs[] = {
      {"model", VertexFormat::Mat4, 1}, {"uv", VertexFormat::Float2, 1}, {"pos", VertexFormat::Byte4, 0}};
  Pipeline p = Pipeline::create(ctx, layout, attrs, s);
  ctx.apply_pipeline(p);
  Buffer vb0{64, 50, BufferType::VertexBuffer, std::nullopt};
  Buffer vb1{720, 51, BufferType::VertexBuffer, std::nullopt};
  Buffer ib{12, 52, BufferType::IndexBuffer, IndexType::Short};
  gl.clear();
  ctx.apply_bindings({{vb0, vb1}, ib, {}});
  EXPECT_THAT(gl.log("glVertexAttribPointer"), ElementsAre("glVertexAttribPointer(0, 2, 5126, 0, 72, 64)",
                                                           "glVertexAttribPointer(1, 4, 5126, 0, 72, null)",
                                                           "glVertexAttribPointer(2, 4, 5126, 0, 72, 16)",
                                                           "glVertexAttribPointer(3, 4, 5126, 0, 72, 32)",
                                                           "glVertexAttribPointer(4, 4, 5126, 0, 72, 48)"));
  EXPECT_THAT(
      gl.log("glVertexAttribDivisor"),
      ElementsAre("glVertexAttribDivisor(0, 2)", "glVertexAttribDivisor(1, 2)", "glVertexAttribDivisor(2, 2)",
                  "glVertexAttribDivisor(3, 2)", "glVertexAttribDivisor(4, 2)"));
}

TEST_F(GraphicsContextTest, PipelineCreationStopsOnBadLayouts) {
  gl.attrib_locations = {{"a", 0}, {"far", 3}};
  Shader s = shader();
  auto make = [&](std::int32_t stride, std::vector<VertexAttribute> attrs) {
    BufferLayout layout[] = {BufferLayout{stride, VertexStep::PerVertex, 1}};
    Pipeline::create(ctx, layout, attrs, s);
  };
  // An explicit stride may be larger than the attributes need: 255 is accepted around a 16-byte
  // Float4, and 256 is the first value refused.
  EXPECT_EQ(panic_message([&] { make(255, {{"a", VertexFormat::Float4}}); }), "<no panic>");
  EXPECT_EQ(panic_message([&] { make(256, {{"a", VertexFormat::Float4}}); }),
            "assertion failed: cache.stride <= 255");
  // The attribute names buffer 1, but there is one layout, so the last valid index is 0.
  EXPECT_EQ(panic_message([&] { make(0, {{"a", VertexFormat::Float4, 1}}); }), "explicit panic");
  // Two single-location attributes allocate two slots, 0 and 1. Location 3 falls outside them, so
  // a gap in the shader's locations stops creation even though few are used.
  EXPECT_EQ(panic_message([&] { make(0, {{"a", VertexFormat::Float4}, {"far", VertexFormat::Float1}}); }),
            "attribute: 3, outside of allocated attributes array len: 2");
}

TEST_F(GraphicsContextTest, BindingsNeedAnImageForEverySampler) {
  Pipeline p = simple_pipeline();
  ctx.apply_pipeline(p);
  Buffer vb{96, 40, BufferType::VertexBuffer, std::nullopt};
  Buffer ib{12, 41, BufferType::IndexBuffer, IndexType::Short};
  Texture t1{21, 4, 4, TextureFormat::RGBA8};
  Texture t2{22, 4, 4, TextureFormat::RGBA8};
  gl.clear();
  ctx.apply_bindings({{vb}, ib, {t1, t2}});  // more images than samplers: fine
  // The shader has one sampler, so the first image is bound, its uniform at location 4 is set to
  // unit 0, and the second image is ignored. Too few images is the case that panics.
  EXPECT_THAT(gl.log("glBindTexture"), ElementsAre("glBindTexture(3553, 21)"));
  EXPECT_THAT(gl.log("glUniform1i"), ElementsAre("glUniform1i(4, 0)"));
  EXPECT_EQ(panic_message([&] { ctx.apply_bindings({{vb}, ib, {}}); }),
            "Image count in bindings and shader did not match!");
}

TEST_F(GraphicsContextTest, AttributesOfTheLastPipelineAreDisabledWhenUnused) {
  Pipeline two = simple_pipeline();
  // The second pipeline sees just "pos"; `two` has already stored both locations.
  gl.attrib_locations = {{"pos", 0}};
  Shader s = shader();
  BufferLayout layout[] = {BufferLayout{}};
  VertexAttribute attrs[] = {{"pos", VertexFormat::Float2}};
  Pipeline one = Pipeline::create(ctx, layout, attrs, s);
  Buffer vb{96, 40, BufferType::VertexBuffer, std::nullopt};
  Buffer ib{12, 41, BufferType::IndexBuffer, IndexType::Short};
  Texture t{21, 4, 4, TextureFormat::RGBA8};
  ctx.apply_pipeline(two);
  ctx.apply_bindings({{vb}, ib, {t}});
  ctx.apply_pipeline(one);
  gl.clear();
  // Location 1 was enabled by the previous pipeline and has to be switched off, or GL would go on
  // fetching from it. No buffer bind is logged, since buffers 40 and 41 are still bound.
  ctx.apply_bindings({{vb}, ib, {}});
  // "pos" changes stride (16 → 8), "uv" goes away.
  EXPECT_THAT(gl.log(),
              ElementsAre("glVertexAttribPointer(0, 2, 5126, 0, 8, null)", "glVertexAttribDivisor(0, 0)",
                          "glEnableVertexAttribArray(0)", "glDisableVertexAttribArray(1)"));
}

// Offsets are running sums of the declared sizes: "a" at 0, "m" at 8, "i" at 8 + 64 = 72 and "arr"
// at 76, with 2 × 16 = 32 bytes, for a total of 108. "m" has no location and is not uploaded, but
// its 64 bytes still move the later ones along. That is why four uniforms give three calls.
TEST_F(GraphicsContextTest, UniformsAreUploadedFromTheirPackedOffsets) {
  gl.uniform_locations = {{"a", 3}, {"i", 5}, {"arr", 6}};
  Shader s = shader(
      {.images = {},
       .uniforms = {UniformDesc("a", UniformType::Float2), UniformDesc("m", UniformType::Mat4),
                    UniformDesc("i", UniformType::Int1), UniformDesc("arr", UniformType::Float4).array(2)}});
  BufferLayout layout[] = {BufferLayout{}};
  Pipeline p = Pipeline::create(ctx, layout, {}, s);
  // Uniforms belong to the current pipeline's shader, so applying them before any pipeline panics.
  EXPECT_EQ(panic_message([&] { ctx.apply_uniforms({}); }), "called `Option::unwrap()` on a `None` value");
  ctx.apply_pipeline(p);
  std::vector<std::uint8_t> block(8 + 64 + 4 + 32);
  gl.clear();
  ctx.apply_uniforms(block);
  ASSERT_EQ(gl.calls.size(), 3u);
  EXPECT_EQ(gl.calls[0].name, "glUniform2fv");
  EXPECT_EQ(gl.calls[0].ptr_arg(2), block.data());
  EXPECT_EQ(gl.calls[1].name, "glUniform1iv");
  EXPECT_EQ(gl.calls[1].ptr_arg(2), block.data() + 72);
  EXPECT_EQ(gl.calls[2].name, "glUniform4fv");
  EXPECT_EQ(gl.calls[2].int_arg(1), 2);
  EXPECT_EQ(gl.calls[2].ptr_arg(2), block.data() + 76);
  // One byte less, 107 instead of 108, is enough to be refused.
  block.pop_back();
  EXPECT_EQ(panic_message([&] { ctx.apply_uniforms(block); }),
            "Uniforms struct does not match shader uniforms layout");
}

// The pipeline is checked before the index buffer, so the two messages appear in that order as the
// state is built up.
TEST_F(GraphicsContextTest, DrawNeedsAPipelineAndAnIndexBuffer) {
  EXPECT_EQ(panic_message([&] { ctx.draw(0, 6, 1); }), "Drawing without any binded pipeline");
  Pipeline p = simple_pipeline();
  ctx.apply_pipeline(p);
  EXPECT_EQ(panic_message([&] { ctx.draw(0, 6, 1); }), "Unset index buffer type");
  Buffer vb{96, 40, BufferType::VertexBuffer, std::nullopt};
  Buffer ib{12, 41, BufferType::IndexBuffer, IndexType::Int};
  Texture t{21, 4, 4, TextureFormat::RGBA8};
  ctx.apply_bindings({{vb}, ib, {t}});
  gl.clear();
  // The first argument counts indices, while GL wants bytes: 3 indices of 4 bytes give the offset
  // 12.
  ctx.draw(3, 6, 2);
  EXPECT_THAT(gl.log(), ElementsAre("glDrawElementsInstanced(4, 6, 5125, 12, 2)"));
  ctx.end_render_pass();
  // Ending the pass forgets the index buffer and its type but keeps the pipeline, as the message
  // shows. Bindings must be applied again before the next draw.
  EXPECT_EQ(panic_message([&] { ctx.draw(0, 6, 1); }), "Unset index buffer type");
}

// Runs the same setup on a context told that it is GL 2 class, which has no instancing.
class Gl2GraphicsContextTest : public GraphicsContextTest {
 protected:
  Gl2GraphicsContextTest() : GraphicsContextTest(true) {}
};

TEST_F(Gl2GraphicsContextTest, DrawsWithoutInstancingAndRefusesInstances) {
  Pipeline p = simple_pipeline();
  ctx.apply_pipeline(p);
  Buffer vb{96, 40, BufferType::VertexBuffer, std::nullopt};
  Buffer ib{12, 41, BufferType::IndexBuffer, IndexType::Short};
  Texture t{21, 4, 4, TextureFormat::RGBA8};
  gl.clear();
  ctx.apply_bindings({{vb}, ib, {t}});
  EXPECT_EQ(gl.count("glVertexAttribDivisor"), 0u);
  gl.clear();
  // The byte offset is 1 × 2 for Short indices, and a single instance goes through plain
  // glDrawElements.
  ctx.draw(1, 6, 1);
  EXPECT_THAT(gl.log(), ElementsAre("glDrawElements(4, 6, 5123, 2)"));
  gl.clear();
  ::testing::internal::CaptureStdout();
  // More than one instance is not a panic here: the draw is dropped, with a message on standard
  // output and no GL call.
  ctx.draw(0, 6, 2);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Instanced rendering is not supported by the GPU\nIgnoring this draw call\n");
  EXPECT_THAT(gl.log(), IsEmpty());
}

TEST_F(Gl2GraphicsContextTest, SmallFormatsUseAlphaAndLuminanceWithoutSwizzles) {
  // Eight bytes fit both images exactly: 4 × 2 pixels of one byte, then 2 × 2 pixels of two.
  std::vector<std::uint8_t> bytes(8);
  Texture::create(ctx, bytes, {TextureFormat::Alpha, TextureWrap::Clamp, FilterMode::Linear, 4, 2});
  Texture::create(ctx, bytes, {TextureFormat::LuminanceAlpha, TextureWrap::Clamp, FilterMode::Linear, 2, 2});
  EXPECT_THAT(gl.log("glTexImage2D"), ElementsAre("glTexImage2D(3553, 0, 6406, 4, 2, 0, 6406, 5121, ptr)",
                                                  "glTexImage2D(3553, 0, 6410, 2, 2, 0, 6410, 5121, ptr)"));
  // Four parameters per texture, two for wrapping and two for filtering; a swizzle would raise the
  // count.
  EXPECT_EQ(gl.count("glTexParameteri"), 8u);
}

// With a modern context the one-byte Alpha format is stored in a red channel, and two extra
// parameters make alpha read from red and red read as zero. The unpack alignment of 1 lets rows be
// packed tightly at any width. Nothing was bound to unit 0 beforehand, so no bind follows the last
// glActiveTexture.
TEST_F(GraphicsContextTest, TextureCreationUsesUnitZeroAndSwizzlesSmallFormats) {
  std::vector<std::uint8_t> bytes(8);
  Texture t =
      Texture::create(ctx, bytes, {TextureFormat::Alpha, TextureWrap::Repeat, FilterMode::Nearest, 4, 2});
  EXPECT_THAT(gl.log(),
              ElementsAre("glGenTextures(1) -> 1", "glActiveTexture(33984)", "glBindTexture(3553, 1)",
                          "glPixelStorei(3317, 1)", "glTexImage2D(3553, 0, 33321, 4, 2, 0, 6403, 5121, ptr)",
                          "glTexParameteri(3553, 10242, 10497)", "glTexParameteri(3553, 10243, 10497)",
                          "glTexParameteri(3553, 10241, 9728)", "glTexParameteri(3553, 10240, 9728)",
                          "glTexParameteri(3553, 36421, 6403)", "glTexParameteri(3553, 36418, 0)",
                          "glActiveTexture(33984)"));
  EXPECT_EQ(t, (Texture{1, 4, 2, TextureFormat::Alpha}));
  gl.clear();
  // No bytes means storage without contents. With two channels, alpha reads from the second one
  // and the second channel itself reads as zero.
  Texture::create(ctx, std::nullopt,
                  {TextureFormat::LuminanceAlpha, TextureWrap::Clamp, FilterMode::Linear, 1, 1});
  EXPECT_THAT(gl.log("glTexParameteri"), ::testing::Contains("glTexParameteri(3553, 36421, 6404)"));
  EXPECT_THAT(gl.log("glTexParameteri"), ::testing::Contains("glTexParameteri(3553, 36419, 0)"));
}

TEST_F(GraphicsContextTest, TextureUploadsRestoreTheUnitZeroBinding) {
  Pipeline p = simple_pipeline();
  ctx.apply_pipeline(p);
  Texture drawn{21, 4, 4, TextureFormat::RGBA8};
  ctx.apply_bindings({{Buffer{96, 40, BufferType::VertexBuffer, {}}},
                      Buffer{12, 41, BufferType::IndexBuffer, IndexType::Short},
                      {drawn}});
  std::vector<std::uint8_t> bytes(4 * 4 * 4);
  Texture other{30, 4, 4, TextureFormat::RGBA8};
  gl.clear();
  // An upload has to bind its texture to unit 0, which displaces the image in use for drawing. The
  // final bind of 21 puts it back; without it the next draw would sample texture 30.
  other.update(ctx, bytes);
  EXPECT_THAT(gl.log(),
              ElementsAre("glActiveTexture(33984)", "glBindTexture(3553, 30)", "glPixelStorei(3317, 1)",
                          "glTexSubImage2D(3553, 0, 0, 0, 4, 4, 6408, 5121, ptr)", "glActiveTexture(33984)",
                          "glActiveTexture(33984)", "glBindTexture(3553, 21)"));
}

TEST_F(GraphicsContextTest, TexturePartsMustLieInsideTheImage) {
  Texture t{9, 4, 4, TextureFormat::RGBA8};
  // An empty part touching the right edge is allowed, because 4 + 0 does not exceed the width of
  // 4. One column there makes 5 and panics.
  EXPECT_EQ(panic_message([&] { t.update_texture_part(ctx, 4, 0, 0, 4, {}); }), "<no panic>");
  std::vector<std::uint8_t> one_column(4 * 4);
  EXPECT_EQ(panic_message([&] { t.update_texture_part(ctx, 4, 0, 1, 4, one_column); }),
            "assertion failed: x_offset + width <= self.width as _");
  EXPECT_EQ(panic_message([&] { t.update_texture_part(ctx, 0, 1, 1, 4, one_column); }),
            "assertion failed: y_offset + height <= self.height as _");
  std::vector<std::uint8_t> short_bytes(15);
  // The part needs 1 × 4 × 4 = 16 bytes and gets 15. The length cases check that a panic happens,
  // not what it says.
  EXPECT_NE(panic_message([&] { t.update_texture_part(ctx, 0, 0, 1, 4, short_bytes); }), "<no panic>");
  EXPECT_NE(panic_message([&] { t.update(ctx, one_column); }), "<no panic>");
  // RGB8 at 2 × 2 needs 12 bytes, so these 15 are too many: surplus bytes are refused as well as
  // missing ones.
  EXPECT_NE(panic_message([&] { Texture::create(ctx, short_bytes, {TextureFormat::RGB8, {}, {}, 2, 2}); }),
            "<no panic>");
  EXPECT_NE(panic_message([&] { Texture::from_rgba8(ctx, 2, 2, short_bytes); }), "<no panic>");
}

TEST_F(GraphicsContextTest, ResizeChecksTheLengthOfItsBytes) {
  Texture t{9, 4, 4, TextureFormat::RGB8};
  std::vector<std::uint8_t> small(3 * 2 * 2);
  // The 12 bytes suit 2 × 2, while 8 × 8 would need 192. The check comes before any upload, so the
  // texture's storage is untouched when it panics.
  EXPECT_NE(panic_message([&] { t.resize(ctx, 8, 8, small); }), "<no panic>");
  EXPECT_EQ(gl.count("glTexImage2D"), 0u);
  t.resize(ctx, 2, 2, small);
  // Without bytes there is no length to check, and GL gets a null pointer to allocate from.
  t.resize(ctx, 16, 16, std::nullopt);
  EXPECT_THAT(gl.log("glTexImage2D"),
              ElementsAre("glTexImage2D(3553, 0, 6407, 2, 2, 0, 6407, 5121, ptr)",
                          "glTexImage2D(3553, 0, 6407, 16, 16, 0, 6407, 5121, null)"));
  EXPECT_EQ(t.width, 16u);
}

TEST_F(GraphicsContextTest, ReadPixelsChecksFormatAndBufferSize) {
  Texture rgb{9, 3, 2, TextureFormat::RGB8};
  // Rows are padded to 4 bytes: 12 + 9.
  EXPECT_EQ(rgb.read_pixels_size(), 21u);
  std::vector<std::uint8_t> out(20);
  // One byte short must panic before glReadPixels, which would otherwise write past the end of the
  // buffer.
  EXPECT_NE(panic_message([&] { rgb.read_pixels(out); }), "<no panic>");
  EXPECT_EQ(gl.count("glReadPixels"), 0u);
  out.resize(21);
  // Takes no context, so it asks GL for the current framebuffer, attaches the texture to a
  // temporary one, reads, restores 7 and deletes the temporary.
  rgb.read_pixels(out);
  EXPECT_THAT(gl.log(),
              ElementsAre("glGetIntegerv(36006) -> 7", "glGenFramebuffers(1) -> 1",
                          "glBindFramebuffer(36160, 1)", "glFramebufferTexture2D(36160, 36064, 3553, 9, 0)",
                          "glReadPixels(0, 0, 3, 2, 6407, 5121, ptr)", "glBindFramebuffer(36160, 7)",
                          "glDeleteFramebuffers(1, 1)"));
  gl.clear();
  Texture depth{10, 2, 2, TextureFormat::Depth};
  std::vector<std::uint8_t> depth_out(depth.read_pixels_size());
  depth.read_pixels(depth_out);
  // A depth texture goes to a different attachment point from a colour one, and is read in its own
  // format.
  EXPECT_THAT(gl.log("glFramebufferTexture2D"),
              ElementsAre("glFramebufferTexture2D(36160, 36096, 3553, 10, 0)"));
  EXPECT_THAT(gl.log("glReadPixels"), ElementsAre("glReadPixels(0, 0, 2, 2, 6402, 5123, ptr)"));
  for (TextureFormat f : {TextureFormat::Alpha, TextureFormat::LuminanceAlpha}) {
    Texture t{11, 2, 2, f};
    // Far more room than a 2 × 2 image needs, so the panic can come from the format and not from
    // the size.
    std::vector<std::uint8_t> big(64);
    EXPECT_EQ(panic_message([&] { t.read_pixels(big); }),
              "not implemented: read_pixels is not implement for Alpha and LuminanceAlpha textures");
  }
}

TEST_F(GraphicsContextTest, DeletedTextureNamesLeaveTheCache) {
  Pipeline p = simple_pipeline();
  ctx.apply_pipeline(p);
  Buffer vb{96, 40, BufferType::VertexBuffer, std::nullopt};
  Buffer ib{12, 41, BufferType::IndexBuffer, IndexType::Short};
  // Fixes the name the texture gets, so that the same one can be handed out again below.
  gl.next_name = 60;
  Texture t = Texture::create(ctx, std::nullopt, {TextureFormat::RGBA8, {}, {}, 2, 2});
  ctx.apply_bindings({{vb}, ib, {t}});
  // Destroying has to clear the name from the cache. Otherwise 60 would look already bound later,
  // and the new texture's upload would skip its bind.
  t.destroy(ctx);
  // GL hands the freed name out again; the new texture must really be bound for its upload.
  gl.next_name = 60;
  gl.clear();
  Texture again = Texture::create(ctx, std::nullopt, {TextureFormat::RGBA8, {}, {}, 2, 2});
  ASSERT_EQ(again.texture, t.texture);
  EXPECT_THAT(gl.log("glBindTexture"), ElementsAre("glBindTexture(3553, 60)"));
}

TEST_F(GraphicsContextTest, DeletedBufferNamesLeaveTheCache) {
  Pipeline p = simple_pipeline();
  ctx.apply_pipeline(p);
  Texture t{21, 4, 4, TextureFormat::RGBA8};
  gl.next_name = 70;
  Buffer vb = Buffer::stream(ctx, BufferType::VertexBuffer, 96);
  Buffer ib = Buffer::stream(ctx, BufferType::IndexBuffer, 12);
  ctx.apply_bindings({{vb}, ib, {t}});
  vb.destroy(ctx);
  ib.destroy(ctx);
  // The vertex and index buffers got 70 and 71; rewinding the counter gives both names to the new
  // pair.
  gl.next_name = 70;
  Buffer vb2 = Buffer::stream(ctx, BufferType::VertexBuffer, 96);
  Buffer ib2 = Buffer::stream(ctx, BufferType::IndexBuffer, 12);
  ASSERT_EQ(vb2.gl_buf, vb.gl_buf);
  gl.clear();
  ctx.apply_bindings({{vb2}, ib2, {t}});
  // Both attributes must be set up again even though buffer name, stride and offsets are all the
  // same, since the old pointers referred to the deleted buffer.
  EXPECT_EQ(gl.count("glVertexAttribPointer"), 2u);
  ctx.draw(0, 3, 1);
  EXPECT_EQ(gl.count("glDrawElementsInstanced"), 1u);
}

TEST_F(GraphicsContextTest, RenderPassDeletionFreesItsObjectsAndKeepsTheHandle) {
  Texture color{80, 64, 32, TextureFormat::RGBA8};
  Texture depth{81, 64, 32, TextureFormat::Depth};
  // Creation ends by binding the default framebuffer, 7, again, so the new pass is not left as the
  // target.
  RenderPass first = RenderPass::create(ctx, color, depth);
  EXPECT_THAT(gl.log(), ElementsAre("glGenFramebuffers(1) -> 1", "glBindFramebuffer(36160, 1)",
                                    "glFramebufferTexture2D(36160, 36064, 3553, 80, 0)",
                                    "glFramebufferTexture2D(36160, 36096, 3553, 81, 0)",
                                    "glBindFramebuffer(36160, 7)"));
  gl.clear();
  // The viewport and scissor come from the colour texture's size, not from the display.
  ctx.begin_pass(first, PassAction::nothing());
  EXPECT_THAT(gl.log(), ElementsAre("glBindFramebuffer(36160, 1)", "glViewport(0, 0, 64, 32)",
                                    "glScissor(0, 0, 64, 32)"));
  gl.clear();
  // The pass takes its colour and depth textures down with it, so they must not be used or
  // destroyed separately afterwards.
  first.destroy(ctx);
  EXPECT_THAT(gl.log(), ElementsAre("glDeleteFramebuffers(1, 1)", "glDeleteTextures(1, 80)",
                                    "glDeleteTextures(1, 81)"));
  RenderPass second = RenderPass::create(ctx, color, std::nullopt);
  // Ids keep growing after a deletion, so the handle of a deleted pass does not come to mean a
  // newer one.
  EXPECT_GT(second.id, first.id);
  RenderPass third = RenderPass::from_framebuffer(ctx, 99, color);
  EXPECT_GT(third.id, second.id);
  EXPECT_EQ(third.texture(ctx), color);
}

TEST_F(GraphicsContextTest, PassActionsClearOnlyWhatTheyName) {
  ctx.begin_default_pass(PassAction::clear(std::nullopt, std::nullopt, std::nullopt));
  ctx.begin_default_pass(PassAction::nothing());
  EXPECT_EQ(gl.count("glClear"), 0u);
  // Each pass start makes three calls, for the framebuffer, viewport and scissor, and neither
  // action adds a clear.
  EXPECT_EQ(gl.calls.size(), 6u);
  gl.clear();
  ctx.clear(std::array{0.1f, 0.2f, 0.3f, 1.0f}, 1.0f, 0);
  // The colour floats are recorded as doubles, which exposes the rounding of 0.1f. The mask joins
  // the three buffers in one call: 16384 for colour, 256 for depth and 1024 for stencil make
  // 17664.
  EXPECT_THAT(gl.log(), ElementsAre("glClearColor(0.10000000149011612, 0.20000000298023224, "
                                    "0.30000001192092896, 1)",
                                    "glClearDepthf(1)", "glClearStencil(0)", "glClear(17664)"));
  gl.clear();
  // With this entry empty, calling it would panic, so the context has to fall back to
  // glClearDepth, which takes a double.
  gl.table().glClearDepthf = nullptr;
  ctx.clear(std::nullopt, 0.5f, std::nullopt);
  EXPECT_THAT(gl.log(), ElementsAre("glClearDepth(0.5)", "glClear(256)"));
}

TEST_F(GraphicsContextTest, EndOfPassAndFrameUnbindWhatIsBound) {
  Pipeline p = simple_pipeline();
  ctx.apply_pipeline(p);
  ctx.apply_bindings({{Buffer{96, 40, BufferType::VertexBuffer, {}}},
                      Buffer{12, 41, BufferType::IndexBuffer, IndexType::Short},
                      {Texture{21, 4, 4, TextureFormat::RGBA8}}});
  gl.clear();
  // Buffers are released at the end of a pass, but textures stay bound until the frame is
  // committed.
  ctx.end_render_pass();
  EXPECT_THAT(gl.log(),
              ElementsAre("glBindFramebuffer(36160, 7)", "glBindBuffer(34962, 0)", "glBindBuffer(34963, 0)"));
  gl.clear();
  ctx.commit_frame();
  EXPECT_THAT(gl.log(), ElementsAre("glActiveTexture(33984)", "glBindTexture(3553, 0)"));
  gl.clear();
  // With nothing left in the cache, a second commit has nothing to unbind.
  ctx.commit_frame();
  EXPECT_THAT(gl.log(), IsEmpty());
}

TEST_F(GraphicsContextTest, BufferCreationAndUpdates) {
  std::uint16_t indices[] = {0, 1, 2, 2, 3, 0};
  // The element type decides the index type, and six 2-byte indices make 12 bytes. Storage is
  // allocated empty first and then filled by a separate call.
  Buffer ib = Buffer::immutable<std::uint16_t>(ctx, BufferType::IndexBuffer, indices);
  EXPECT_EQ(ib.index_type, IndexType::Short);
  EXPECT_EQ(ib.size, 12u);
  EXPECT_THAT(gl.log(),
              ElementsAre("glGenBuffers(1) -> 1", "glBindBuffer(34963, 1)",
                          "glBufferData(34963, 12, null, 35044)", "glBufferSubData(34963, 0, 12, ptr)"));
  std::uint32_t wide[] = {1, 2};
  float vertices[] = {1, 2, 3, 4};
  EXPECT_EQ(Buffer::immutable<std::uint32_t>(ctx, BufferType::IndexBuffer, wide).index_type, IndexType::Int);
  EXPECT_EQ(Buffer::immutable<float>(ctx, BufferType::VertexBuffer, vertices).index_type, std::nullopt);
  // A stream has no element type to go by, so an index buffer made this way is taken as Short;
  // index_stream is the way to choose another type.
  EXPECT_EQ(Buffer::stream(ctx, BufferType::IndexBuffer, 64).index_type, IndexType::Short);
  EXPECT_EQ(Buffer::index_stream(ctx, IndexType::Byte, 64).index_type, IndexType::Byte);

  // These 8 bytes would fit in the 12 available, so the refusal is about the type: 32-bit data in
  // a Short buffer.
  EXPECT_EQ(panic_message([&] { ib.update<std::uint32_t>(ctx, wide); }),
            "assertion failed: self.index_type.unwrap() == IndexType::for_type::<T>()");
  // The 16 bytes of floats are also too long, but the type is checked first.
  EXPECT_EQ(panic_message([&] { ib.update<float>(ctx, vertices); }), "Unsupported index buffer index type");
  Buffer untyped{12, 5, BufferType::IndexBuffer, std::nullopt};
  EXPECT_EQ(panic_message([&] { untyped.update<std::uint16_t>(ctx, indices); }),
            "assertion failed: self.index_type.is_some()");
  std::uint16_t too_many[7] = {};
  // Seven 2-byte indices make 14 bytes, over the 12 allocated at creation; an update cannot grow a
  // buffer.
  EXPECT_EQ(panic_message([&] { ib.update<std::uint16_t>(ctx, too_many); }),
            "assertion failed: size <= self.size");
  gl.clear();
  // Writing less than the full size is allowed and starts at offset 0: 3 × 2 = 6 bytes.
  ib.update<std::uint16_t>(ctx, std::span(indices, 3));
  EXPECT_THAT(gl.log("glBufferSubData"), ElementsAre("glBufferSubData(34963, 0, 6, ptr)"));
}

TEST_F(GraphicsContextTest, BufferWorkRebindsTheDrawBinding) {
  Pipeline p = simple_pipeline();
  ctx.apply_pipeline(p);
  Buffer vb{96, 40, BufferType::VertexBuffer, std::nullopt};
  Buffer ib{12, 41, BufferType::IndexBuffer, IndexType::Short};
  ctx.apply_bindings({{vb}, ib, {Texture{21, 4, 4, TextureFormat::RGBA8}}});
  gl.clear();
  // Creating a buffer must bind it, so vertex buffer 40 is bound again afterwards to keep later
  // draws on the applied bindings.
  Buffer fresh = Buffer::stream(ctx, BufferType::VertexBuffer, 48);
  EXPECT_THAT(gl.log(), ElementsAre(fmt::format("glGenBuffers(1) -> {}", fresh.gl_buf),
                                    fmt::format("glBindBuffer(34962, {})", fresh.gl_buf),
                                    "glBufferData(34962, 48, null, 35040)", "glBindBuffer(34962, 40)"));
  // The index binding and its type survive an index buffer's creation.
  Buffer::index_stream(ctx, IndexType::Byte, 8);
  gl.clear();
  ctx.draw(0, 3, 1);
  // The index type is still that of buffer 41, Short, and not the Byte of the buffer just made;
  // starting at index 0 gives a null offset.
  EXPECT_THAT(gl.log(), ElementsAre("glDrawElementsInstanced(4, 3, 5123, null, 1)"));
}

// The GL name is made on the first begin and reused by the second. Destroying resets it to 0, the
// value that stands for no query.
TEST_F(GraphicsContextTest, TimerQueryCreatesItsNameOnce) {
  TimerQuery q;
  q.begin();
  q.end();
  q.begin();
  q.destroy();
  EXPECT_THAT(gl.log(), ElementsAre("glGenQueries(1) -> 1", "glBeginQuery(35007, 1)", "glEndQuery(35007)",
                                    "glBeginQuery(35007, 1)", "glDeleteQueries(1, 1)"));
  EXPECT_EQ(q.gl_query, 0u);
}

}  // namespace
}  // namespace window
