/*
 * Checks how the table of GL entry points is filled and called, how a version string is
 * classified, and how the recording double stores calls. The loader test passes in its own lookup
 * function and inspects the table afterwards. The version and recording tests make a RecordingGl
 * first, so that the free gl functions land in its call list.
 */
#include <cstring>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "log/log.h"

#include "common/test_support.h"
#include "window/native/gl/gl_functions.h"
#include "window/testing/recording_gl.h"

namespace window::gl {
namespace {

// Supplies a non-null address of the right type for glClear; nothing here calls it.
void fake_clear(GLbitfield) {}

TEST(GlFunctions, LoadsEveryNameInOrderAndReportsTheMissingOnes) {
  std::vector<std::string> asked;
  GlFunctions table;
  auto lookup = [&](const char* name) -> void* {
    asked.emplace_back(name);
    if (std::strcmp(name, "glClearDepthf") == 0) return nullptr;
    // All the other names share this address whatever their real signature, so the filled table
    // may be inspected but not called through.
    return reinterpret_cast<void*>(&fake_clear);
  };
  tarvo_log::LogCapture log;
  ::testing::internal::CaptureStdout();
  load_gl_functions(lookup, table);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  std::vector<std::string> warnings;
  for (const tarvo_log::LogRecord& r : log.records())
    if (r.target == "window" && r.level == tarvo_log::Level::Warn) warnings.push_back(r.message.value_or(""));
  // One missing name gives one warning in the log and nothing on standard output.
  EXPECT_EQ(warnings, (std::vector<std::string>{"Load GL func \"glClearDepthf\" failed."}));
  ASSERT_EQ(asked.size(), 120u);
  EXPECT_EQ(asked.front(), "glGetString");
  // Index 63 is the 64th lookup, so 56 more follow the failed one: a missing function does not end
  // the loading.
  EXPECT_EQ(asked[63], "glClearDepthf");
  EXPECT_EQ(asked.back(), "glUnmapBuffer");
  EXPECT_EQ(table.glClearDepthf, nullptr);
  EXPECT_NE(table.glClear, nullptr);
}

TEST(GlFunctions, AnEmptyEntryStopsOnlyWhenCalled) {
  test::QuietPanics quiet;
  GlFunctions empty;
  // The previous table is put back at the end because `empty` is a local and the installed pointer
  // would outlive it.
  GlFunctions* previous = install_gl_table(&empty);
  EXPECT_EQ(test::panic_message([] { glFlush(); }), "called `Option::unwrap()` on a `None` value");
  install_gl_table(previous);
}

TEST(GlFunctions, Gl2ClassVersions) {
  struct Case {
    const char* version;
    bool gl2;
  };
  // The rule is not "below 3": "1.4" is false, while an empty version counts as GL 2.
  for (auto [version, gl2] :
       {Case{"2.1.0 Mesa", true}, Case{"OpenGL ES 2.0", true}, Case{"", true}, Case{"3.3.0", false},
        Case{"4.6.0 NVIDIA", false}, Case{"OpenGL ES 3.0", false}, Case{"1.4", false}}) {
    EXPECT_EQ(is_gl2_class_version(version), gl2) << version;
  }
}

// The version goes to the log, never to standard output, which is the program's.
TEST(GlFunctions, IsGl2ClassLogsTheVersion) {
  test::QuietPanics quiet;
  testing::RecordingGl gl;
  tarvo_log::LogCapture log;
  gl.version = "4.5 (Core Profile) Mesa 22.3.6";
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(is_gl2_class());
  gl.version.reset();  // no string at all counts as empty
  EXPECT_TRUE(is_gl2_class());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  std::vector<std::string> notes;
  for (const tarvo_log::LogRecord& r : log.records())
    if (r.target == "window" && r.level == tarvo_log::Level::Info) notes.push_back(r.message.value_or(""));
  EXPECT_EQ(notes, (std::vector<std::string>{"GL_VERSION: 4.5 (Core Profile) Mesa 22.3.6", "GL_VERSION: "}));
  // The byte 0xC3 opens a two-byte UTF-8 sequence that never finishes, so the text is not valid
  // UTF-8 and reading it panics.
  gl.version = "2.1 \xc3";
  EXPECT_EQ(test::panic_message([] { is_gl2_class(); }), "called `Result::unwrap()` on an `Err` value");
}

// The recording keeps calls of up to six numbers in place and longer ones, or ones with a
// text, as a list: both read back the same way.
TEST(GlFunctions, TheRecordingReadsBackEveryKindOfArgument) {
  testing::RecordingGl gl;
  static const float block[4] = {0, 0, 0, 0};
  glUniform4fv(3, 1, block);
  // These values are exact in binary, so they print without rounding digits.
  glClearColor(0.5f, 0.25f, 1.0f, -2.0f);
  glBlitFramebuffer(0, 0, 4, 4, 0, 0, 8, 8, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  gl.uniform_locations["Model"] = 5;
  EXPECT_EQ(glGetUniformLocation(7, "Model"), 5);
  EXPECT_THAT(gl.log(), ::testing::ElementsAre("glUniform4fv(3, 1, ptr)", "glClearColor(0.5, 0.25, 1, -2)",
                                               "glBlitFramebuffer(0, 0, 4, 4, 0, 0, 8, 8, 16384, 9728)",
                                               "glGetUniformLocation(7, \"Model\") -> 5"));
  // The log prints just "ptr"; the stored argument still holds the address, so identity can be
  // compared.
  EXPECT_EQ(gl.calls[0].ptr_arg(2), block);
  EXPECT_EQ(std::get<double>(gl.calls[1].args.at(3)), -2.0);
  EXPECT_EQ(gl.calls[2].args.size(), 10u);
  EXPECT_EQ(gl.calls[2].int_arg(9), GL_NEAREST);
  EXPECT_EQ(std::get<std::string>(gl.calls[3].args.at(1)), "Model");
  // The index one past the last argument must throw in both storage forms.
  for (const auto& call : gl.calls) EXPECT_THROW((void)call.args.at(call.args.size()), std::out_of_range);
}

}  // namespace
}  // namespace window::gl
