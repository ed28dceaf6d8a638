/*
 * Checks textures, render passes and shader errors against a real GL driver. Each test hands its
 * body to with_context, which opens a hidden window, runs the body in the first frame and orders
 * the quit. The sampling tests draw through sample_through_shader and compare the bytes read back
 * from a small render target, while the others read textures or inspect errors directly.
 */
#include "gl_harness.h"

#include <gmock/gmock.h>

namespace window {
namespace {

using test::ScriptHandler;

// GLSL wants #version before everything else but blanks and comments, so the text starts right
// after the opening parenthesis. Positions are already clip coordinates and pass through
// unchanged.
constexpr const char* kVertex = R"(#version 100
attribute vec2 pos;
attribute vec2 uv;
varying vec2 v_uv;
void main() {
  v_uv = uv;
  gl_Position = vec4(pos, 0.0, 1.0);
}
)";

constexpr const char* kFragment = R"(#version 100
precision mediump float;
varying vec2 v_uv;
uniform sampler2D Texture;
void main() {
  gl_FragColor = texture2D(Texture, v_uv);
}
)";

// Runs `body` once inside a frame of a hidden window, then closes it.
void with_context(const std::function<void(GraphicsContext&)>& body) {
  ScriptHandler h;
  h.on_frame = [&](GraphicsContext& ctx, int) {
    body(ctx);
    // Ordered during the first draw, so the loop ends with that frame and the body isn't run
    // again.
    ctx.order_quit();
  };
  Conf conf = launch_conf(std::nullopt, Icon::builtin());
  conf.hidden = true;
  test::run_window(conf, h);
  // Without this, a window that closed before drawing would skip the body and let the test pass.
  EXPECT_EQ(h.frames, 1);
}

// Draws `source` over the whole of a 4 × 4 RGBA8 render target and reads it back.
std::vector<std::uint8_t> sample_through_shader(GraphicsContext& ctx, Texture source) {
  // The image name must match the sampler uniform in kFragment.
  auto shader = Shader::create(ctx, kVertex, kFragment, {.images = {"Texture"}, .uniforms = {}});
  EXPECT_TRUE(shader.has_value()) << (shader ? "" : shader.error().display());
  // Four corners, each as x, y, u, v. Clip range -1 to 1 meets texture range 0 to 1, so the quad
  // fills the target and shows the texture once.
  const float vertices[] = {-1, -1, 0, 0, 1, -1, 1, 0, 1, 1, 1, 1, -1, 1, 0, 1};
  // Two triangles that share the diagonal between corners 0 and 2.
  const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
  Buffer vb = Buffer::immutable<float>(ctx, BufferType::VertexBuffer, vertices);
  Buffer ib = Buffer::immutable<std::uint16_t>(ctx, BufferType::IndexBuffer, indices);
  BufferLayout layout[] = {BufferLayout{}};
  VertexAttribute attrs[] = {{"pos", VertexFormat::Float2}, {"uv", VertexFormat::Float2}};
  Pipeline pipeline = Pipeline::create(ctx, layout, attrs, *shader);
  // The target is as large as the 4 × 4 sources the tests pass in, and those are sampled with
  // Nearest, so each pixel gets exactly one texel and the bytes can be compared without tolerance.
  Texture target =
      Texture::new_render_texture(ctx, {TextureFormat::RGBA8, TextureWrap::Clamp, FilterMode::Nearest, 4, 4});
  RenderPass pass = RenderPass::create(ctx, target, std::nullopt);
  // The grey clear reads back as about 128 in each channel, a value that no test expects, so a
  // draw that did nothing shows up.
  ctx.begin_pass(pass, PassAction::clear_color(0.5f, 0.5f, 0.5f, 0.5f));
  ctx.apply_pipeline(pipeline);
  ctx.apply_bindings({{vb}, ib, {source}});
  ctx.draw(0, 6, 1);
  ctx.end_render_pass();
  ctx.commit_frame();
  std::vector<std::uint8_t> out(target.read_pixels_size());
  target.read_pixels(out);
  return out;
}

TEST(GraphicsGl, OneAndTwoChannelTexturesSampleAsAlphaAndLuminanceAlpha) {
  with_context([](GraphicsContext& ctx) {
    std::vector<std::uint8_t> alpha(16, 200);
    Texture a =
        Texture::create(ctx, alpha, {TextureFormat::Alpha, TextureWrap::Clamp, FilterMode::Nearest, 4, 4});
    auto pixels = sample_through_shader(ctx, a);
    // A one-channel texture delivers its value as alpha and leaves the colour black.
    EXPECT_THAT(std::vector(pixels.begin(), pixels.begin() + 4), ::testing::ElementsAre(0, 0, 0, 200));

    std::vector<std::uint8_t> la;
    for (int i = 0; i < 16; ++i) {
      la.push_back(90);
      la.push_back(30);
    }
    Texture l = Texture::create(
        ctx, la, {TextureFormat::LuminanceAlpha, TextureWrap::Clamp, FilterMode::Nearest, 4, 4});
    pixels = sample_through_shader(ctx, l);
    // The first byte of each pair arrives in red only and the second in alpha; green and blue stay
    // 0 instead of repeating the luminance.
    EXPECT_THAT(std::vector(pixels.begin(), pixels.begin() + 4), ::testing::ElementsAre(90, 0, 0, 30));
  });
}

TEST(GraphicsGl, RenderPassDrawsTheTexture) {
  with_context([](GraphicsContext& ctx) {
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < 16; ++i) rgba.insert(rgba.end(), {10, 20, 30, 255});
    Texture t = Texture::from_rgba8(ctx, 4, 4, rgba);
    t.set_filter(ctx, FilterMode::Nearest);
    // Compares all 64 bytes, so a pixel the quad missed would fail too.
    EXPECT_EQ(sample_through_shader(ctx, t), rgba);
  });
}

TEST(GraphicsGl, TexturesReadBack) {
  with_context([](GraphicsContext& ctx) {
    // RGB8 rows of 9 bytes come back padded to 12.
    std::vector<std::uint8_t> rgb(3 * 3 * 2);
    // The values run from 0 to 119 without repeats, so swapped channels or rows are noticed.
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7);
    Texture t =
        Texture::create(ctx, rgb, {TextureFormat::RGB8, TextureWrap::Clamp, FilterMode::Nearest, 3, 2});
    std::vector<std::uint8_t> out(t.read_pixels_size());
    t.read_pixels(out);
    EXPECT_EQ(std::vector(out.begin(), out.begin() + 9), std::vector(rgb.begin(), rgb.begin() + 9));
    // The second row starts at byte 12. Bytes 9 to 11 are padding and aren't compared.
    EXPECT_EQ(std::vector(out.begin() + 12, out.begin() + 21), std::vector(rgb.begin() + 9, rgb.end()));

    std::vector<std::uint8_t> rgba(2 * 2 * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(255 - i);
    Texture t4 =
        Texture::create(ctx, rgba, {TextureFormat::RGBA8, TextureWrap::Clamp, FilterMode::Nearest, 2, 2});
    std::vector<std::uint8_t> out4(rgba.size());
    t4.read_pixels(out4);
    EXPECT_EQ(out4, rgba);
    // A part update lands where it was aimed.
    const std::uint8_t part[] = {1, 2, 3, 4};
    t4.update_texture_part(ctx, 1, 1, 1, 1, part);
    t4.read_pixels(out4);
    // Pixel (1, 1) of a texture two pixels wide is number 3, so its four bytes start at 12.
    EXPECT_EQ(std::vector(out4.begin() + 12, out4.end()), std::vector<std::uint8_t>({1, 2, 3, 4}));

    std::vector<std::uint8_t> depth_bytes;
    for (std::uint16_t v :
         {std::uint16_t{0}, std::uint16_t{0x4000}, std::uint16_t{0x8000}, std::uint16_t{0xFFFF}}) {
      // Depth values are 16 bits wide with the low byte first: 0x4000 becomes 0x00, 0x40. The four
      // samples include both ends of the range.
      depth_bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
      depth_bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    Texture d = Texture::create(ctx, depth_bytes,
                                {TextureFormat::Depth, TextureWrap::Clamp, FilterMode::Nearest, 2, 2});
    std::vector<std::uint8_t> depth_out(d.read_pixels_size());
    d.read_pixels(depth_out);
    EXPECT_EQ(depth_out, depth_bytes);
    // GL keeps an error until it is asked for, so this one check covers the uploads and reads
    // above.
    EXPECT_EQ(gl::glGetError(), gl::GL_NO_ERROR);
  });
}

TEST(GraphicsGl, ShaderErrorsCarryTheDriverLog) {
  with_context([](GraphicsContext& ctx) {
    // The vertex shader is valid and the fragment shader lacks an expression, so the error has to
    // name the fragment stage.
    auto fragment = Shader::create(ctx, kVertex, "#version 100\nvoid main() { gl_FragColor = ; }\n", {});
    ASSERT_FALSE(fragment.has_value());
    const auto* fragment_error = fragment.error().payload<ShaderError>();
    ASSERT_NE(fragment_error, nullptr);
    EXPECT_EQ(fragment_error->kind, ShaderError::Kind::CompilationError);
    EXPECT_EQ(fragment_error->shader_type, ShaderType::Fragment);
    // Drivers word their logs differently, so only the common word is required.
    EXPECT_THAT(fragment_error->error_message, ::testing::HasSubstr("error"));
    // Assigning an integer to a vec4 is a type error, as this GLSL version has no implicit
    // conversions.
    auto vertex = Shader::create(ctx, "#version 100\nvoid main() { gl_Position = 1; }\n", kFragment, {});
    ASSERT_FALSE(vertex.has_value());
    ASSERT_NE(vertex.error().payload<ShaderError>(), nullptr);
    EXPECT_EQ(vertex.error().payload<ShaderError>()->shader_type, ShaderType::Vertex);
    // A valid pair must still compile in the same context after two failures.
    auto ok = Shader::create(ctx, kVertex, kFragment, {.images = {"Texture"}, .uniforms = {}});
    EXPECT_TRUE(ok.has_value());
  });
}

}  // namespace
}  // namespace window
