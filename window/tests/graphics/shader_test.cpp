/*
 * Checks how Shader::create turns two source texts and a ShaderMeta into a linked program, and
 * which error comes back when a step fails. RecordingGl stands in for the driver: it logs each
 * call and lets a test decide whether compiling and linking succeed and what the logs say. Results
 * are compared both as errors and as the sequence or count of GL calls, which shows where creation
 * stopped.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "window/graphics/context.h"
#include "window/testing/recording_gl.h"

namespace window {
namespace {

using namespace gl;
using ::testing::ElementsAre;

// Members are built in this order, so the recorder exists before ctx and outlives it. SetUp then
// empties the log, so whatever was recorded during construction does not show up in a test's
// expected calls.
class ShaderTest : public ::testing::Test {
 protected:
  test::QuietPanics quiet;
  testing::RecordingGl gl;
  GraphicsContext ctx{false};
  void SetUp() override { gl.clear(); }
};

TEST_F(ShaderTest, CompilesLinksAndLooksUpSamplersAndUniforms) {
  // Names left out of this list are answered with -1. Model sits at 0 because 0 is a valid
  // location and must not be mistaken for a missing one.
  gl.uniform_locations = {{"Texture", 2}, {"Model", 0}};
  ShaderMeta meta{
      .images = {"Texture", "_ScreenTexture"},
      .uniforms = {UniformDesc("Projection", UniformType::Mat4), UniformDesc("Model", UniformType::Mat4)}};
  auto shader = Shader::create(ctx, "#version 100\nvoid main() {}", "fs text", meta);
  ASSERT_TRUE(shader.has_value());
  // The id counts the shaders within the context from 0; it is not the GL program name, which is 4
  // in the log below.
  EXPECT_EQ(shader->id, 0u);
  // The full order matters: each stage is compiled and checked before the next begins, and the
  // program is made current only after its link status is good. Samplers are looked up before
  // uniforms, and a location of -1 does not make creation fail.
  EXPECT_THAT(
      gl.log(),
      ElementsAre(
          "glCreateShader(35633) -> 2", "glShaderSource(2, \"#version 100\\nvoid main() {}\")",
          "glCompileShader(2)", "glGetShaderiv(2, 35713) -> 1", "glCreateShader(35632) -> 3",
          "glShaderSource(3, \"fs text\")", "glCompileShader(3)", "glGetShaderiv(3, 35713) -> 1",
          "glCreateProgram() -> 4", "glAttachShader(4, 2)", "glAttachShader(4, 3)", "glLinkProgram(4)",
          "glGetProgramiv(4, 35714) -> 1", "glUseProgram(4)", "glGetUniformLocation(4, \"Texture\") -> 2",
          "glGetUniformLocation(4, \"_ScreenTexture\") -> -1",
          "glGetUniformLocation(4, \"Projection\") -> -1", "glGetUniformLocation(4, \"Model\") -> 0"));
  auto second = Shader::create(ctx, "v", "f", {});
  EXPECT_EQ(second->id, 1u);
}

TEST_F(ShaderTest, CompileErrorsNameTheStageAndCarryTheLog) {
  gl.compile_log = "0:3(1): error: syntax error, unexpected '}'";
  // The hook returns true for success. Here the vertex stage passes and the fragment stage fails,
  // so the error has to name the second stage.
  gl.compiles = [](GLenum type, std::string_view) { return type != GL_FRAGMENT_SHADER; };
  auto fragment = Shader::create(ctx, "vs", "broken fs", {});
  ASSERT_FALSE(fragment.has_value());
  EXPECT_EQ(fragment.error(), ShaderError::compilation(ShaderType::Fragment, gl.compile_log).to_error());
  EXPECT_EQ(fragment.error().kind(), support::ErrorKind::InvalidData);
  EXPECT_EQ(fragment.error().display(),
            "CompilationError { shader_type: Fragment, error_message: \"0:3(1): error: syntax "
            "error, unexpected '}'\" }");

  // Resets the recorded calls so that the count below covers this attempt alone. The hooks and log
  // texts set on the recorder stay in force.
  gl.clear();
  gl.compiles = [](GLenum type, std::string_view) { return type != GL_VERTEX_SHADER; };
  auto vertex = Shader::create(ctx, "broken vs", "fs", {});
  ASSERT_FALSE(vertex.has_value());
  EXPECT_EQ(vertex.error(), ShaderError::compilation(ShaderType::Vertex, gl.compile_log).to_error());
  EXPECT_EQ(gl.count("glCreateShader"), 1u);  // the fragment text is never compiled

  // The vertex stage still fails through the hook set above, now with an empty log. The error then
  // carries an empty message, and the log text is not fetched at all.
  gl.compile_log.clear();
  gl.clear();
  auto no_log = Shader::create(ctx, "broken vs", "fs", {});
  EXPECT_EQ(no_log.error(), ShaderError::compilation(ShaderType::Vertex, "").to_error());
  EXPECT_EQ(gl.count("glGetShaderInfoLog"), 0u);
}

TEST_F(ShaderTest, LinkErrorsCarryTheProgramLogAndAddNoShader) {
  gl.links = false;
  gl.link_log = "error: \"main\" undefined\n";
  auto result = Shader::create(ctx, "vs", "fs", {});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().display(), "LinkError(\"error: \\\"main\\\" undefined\\n\")");
  EXPECT_EQ(result.error(), ShaderError::link(gl.link_log).to_error());
  // A failed link returns before the program is made current.
  EXPECT_EQ(gl.count("glUseProgram"), 0u);
  gl.links = true;
  // Ids stay without gaps: the failed attempt took none, so the first shader that links gets 0.
  EXPECT_EQ(Shader::create(ctx, "vs", "fs", {})->id, 0u);
}

TEST_F(ShaderTest, ZeroCharactersGiveFfiNulError) {
  using namespace std::string_literals;
  const support::Error nul = ShaderError::ffi_nul().to_error();
  EXPECT_EQ(nul.kind(), support::ErrorKind::InvalidInput);
  // The s suffix keeps the full length of the literal, so the zero in the middle reaches create; a
  // plain literal would end at "v".
  EXPECT_EQ(Shader::create(ctx, "v\0s"s, "fs", {}).error(), nul);
  EXPECT_EQ(Shader::create(ctx, "vs", "f\0s"s, {}).error(), nul);
  gl.clear();
  // Uniform names can come from chart extras.
  ShaderMeta meta{.images = {}, .uniforms = {UniformDesc("bad\0name"s, UniformType::Float1)}};
  EXPECT_EQ(Shader::create(ctx, "vs", "fs", meta).error(), nul);
  // A zero at the very end of a name counts as well. Together with the uniform case above it must
  // be rejected before any GL call, which the empty call list confirms.
  ShaderMeta sampler{.images = {"tex\0"s}, .uniforms = {}};
  EXPECT_EQ(Shader::create(ctx, "vs", "fs", sampler).error(), nul);
  EXPECT_TRUE(gl.calls.empty());
  EXPECT_EQ(ShaderError::ffi_nul().display(), "FFINulError");
}

TEST_F(ShaderTest, AZeroShaderNameStops) {
  // Replaces one entry of the function table so that no shader object is handed out. This ends in
  // a panic and not in a ShaderError the caller could handle.
  gl.table().glCreateShader = [](GLenum) -> GLuint { return 0; };
  EXPECT_EQ(test::panic_message([&] { (void)Shader::create(ctx, "vs", "fs", {}); }),
            "assertion failed: shader != 0");
}

TEST_F(ShaderTest, InvalidUtf8InALogIsReplaced) {
  // The byte 0xFF never occurs in UTF-8. It becomes U+FFFD, so one bad byte turns into the three
  // bytes EF BF BD while the text around it is kept.
  gl.compile_log = "bad \xff byte";
  gl.compiles = [](GLenum, std::string_view) { return false; };
  auto result = Shader::create(ctx, "vs", "fs", {});
  EXPECT_EQ(result.error(), ShaderError::compilation(ShaderType::Vertex, "bad \xEF\xBF\xBD byte").to_error());
}

}  // namespace
}  // namespace window
