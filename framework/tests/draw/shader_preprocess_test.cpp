/*
 * Checks how a shader's include directives are replaced by the texts listed for their names, and
 * which malformed directives panic.
 */
#include <gtest/gtest.h>

#include "framework/shader_preprocess.h"
#include "support/panic.h"

using framework::preprocess_shader;

namespace {
// A panic without a message gives an empty string, which stays distinct from the marker for no
// panic at all.
std::string panic_text(const std::string& src) {
  try {
    preprocess_shader(src, {{"common", "X"}});
  } catch (const support::Panic& p) {
    return p.payload().value_or("");
  }
  return "<no panic>";
}
}  // namespace

TEST(PreprocessShader, ReplacesDirectivesOnceAndLeavesOtherTextAlone) {
  // "self" expands to its own directive, so a search that went over inserted text again would
  // never end.
  std::vector<std::pair<std::string, std::string>> inc = {{"noise.glsl", "float noise();"},
                                                          {"self", "#include \"self\""}};
  EXPECT_EQ(preprocess_shader("void main() {}", inc), "void main() {}");
  EXPECT_EQ(preprocess_shader("a\n#include  \"noise.glsl\"\nb", inc), "a\nfloat noise();\nb");
  EXPECT_EQ(preprocess_shader("#include \"noise.glsl\"#include \"noise.glsl\"", inc),
            "float noise();float noise();");
  // The inserted text is not searched again.
  EXPECT_EQ(preprocess_shader("#include \"self\";", inc), "#include \"self\";");
}

TEST(PreprocessShader, MalformedDirectivesStop) {
  // Just spaces may stand between the directive and its quote: a tab or an angle bracket panics.
  EXPECT_EQ(panic_text("#include\t\"common\""), "assertion failed: res[i] == '\"'");
  EXPECT_EQ(panic_text("#include <common>"), "assertion failed: res[i] == '\"'");
  EXPECT_EQ(panic_text("#include \"other\""), "Include file other in not on \"includes\" list");
  EXPECT_NE(panic_text("#include   "), "<no panic>");
  EXPECT_EQ(panic_text("#include \"common"), "<no panic>");  // the name runs to the end
}
