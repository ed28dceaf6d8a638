/*
 * Checks four separate helpers of the window layer: the choice of a pixel format, the creation of
 * a GL context with one fallback, the loading of native files, and the two clocks. The format and
 * context checks need no display, since candidates are plain structs and the context creator is a
 * lambda that records what it was asked for. The file check writes a real file into the build
 * directory, and the clock check reads the running system's clocks. The tests share no state, so
 * they can run in any order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <time.h>

#include "common/test_support.h"
#include "window/clock.h"
#include "window/file.h"
#include "window/pixel_format.h"

namespace window {
namespace {

// Builds a double-buffered candidate that lacks no colour, alpha or stencil bits, so a test
// changes just the field it is about. The second argument is a label and not the position:
// choose_pixel_format answers with the index in the span, so rgba(4, 3) at place 2 is reported as
// 2.
FormatCandidate rgba(std::int32_t samples, std::int32_t number) {
  return FormatCandidate{8, 8, 8, 8, 24, 8, samples, number, true};
}

TEST(PixelFormat, SampleCountsDecideAmongOtherwiseEqualFormats) {
  const FormatCandidate four_kinds[] = {rgba(0, 1), rgba(2, 2), rgba(4, 3), rgba(8, 4)};
  EXPECT_EQ(choose_pixel_format(four_kinds, 4), 2u);  // 0 is missing, 4 beats 2 and 8
  const FormatCandidate one[] = {rgba(0, 1), rgba(2, 2)};
  EXPECT_EQ(choose_pixel_format(one, 1), 1u);  // wanting 1 makes 0 samples a missing part
  // Without multisample support every candidate has -1 and the others decide.
  FormatCandidate shallow = rgba(-1, 1);
  // The weaker colour stands first on purpose. If the -1 sample counts decided anything or the
  // colour were ignored, the tie rule would return 0 instead of 1.
  shallow.red = 5;
  const FormatCandidate no_ms[] = {shallow, rgba(-1, 2)};
  EXPECT_EQ(choose_pixel_format(no_ms, 4), 1u);
}

TEST(PixelFormat, TiesKeepTheEarlierFormatAndMissingPartsCountFirst) {
  const FormatCandidate tie[] = {rgba(4, 1), rgba(4, 2)};
  EXPECT_EQ(choose_pixel_format(tie, 4), 0u);
  // Each of these two lacks exactly one part, alpha here and stencil below. The second also has
  // 5-6-5 colour and is listed first, so only the comparison of colour bits can make index 1 win.
  FormatCandidate no_alpha = rgba(4, 1);
  no_alpha.alpha = 0;
  FormatCandidate no_stencil_16bit = rgba(4, 2);
  no_stencil_16bit.stencil = 0;
  no_stencil_16bit.red = no_stencil_16bit.blue = 5;
  no_stencil_16bit.green = 6;
  const FormatCandidate both_miss[] = {no_stencil_16bit, no_alpha};
  EXPECT_EQ(choose_pixel_format(both_miss, 4), 1u);  // equal misses: colour decides
  // Listed second, the full format wins with alpha present and exactly the 0 samples wanted;
  // no_alpha has neither.
  const FormatCandidate alpha_vs_full[] = {no_alpha, rgba(0, 2)};
  EXPECT_EQ(choose_pixel_format(alpha_vs_full, 0), 1u);
  FormatCandidate single = rgba(4, 9);
  // A single-buffered format is not merely ranked low but ruled out, so even as the sole candidate
  // it gives nullopt, the same answer as an empty list.
  single.double_buffer = false;
  const FormatCandidate singles[] = {single};
  EXPECT_EQ(choose_pixel_format(singles, 4), std::nullopt);
  EXPECT_EQ(choose_pixel_format({}, 4), std::nullopt);
}

TEST(PixelFormat, ExtensionTestIsASubstringSearch) {
  const std::string_view ext = "GLX_ARB_create_context_profile GLX_EXT_swap_control";
  // The list holds only the longer name ending in _profile, yet the shorter one is found inside
  // it. A name that is the beginning of another therefore counts as supported when just the longer
  // one is listed.
  EXPECT_TRUE(extension_supported(ext, "GLX_ARB_create_context"));
  EXPECT_TRUE(extension_supported(ext, "GLX_EXT_swap_control"));
  EXPECT_FALSE(extension_supported(ext, "GLX_ARB_multisample"));
  EXPECT_FALSE(extension_supported(std::nullopt, "GLX_EXT_swap_control"));
}

TEST(ContextFallback, AskedFor32CoreThen21Debug) {
  // Holds one attribute list per attempt. The span is copied because it need not outlive the call
  // that passes it.
  std::vector<std::vector<int>> asked;
  int accept_at = 1;
  auto create = [&](std::span<const int> attributes) {
    asked.emplace_back(attributes.begin(), attributes.end());
    // Any non-null pointer can stand for a context here, so the address of accept_at serves and is
    // compared again below. The size already includes this attempt: with accept_at at 1 the first
    // call succeeds, with 2 the first is refused.
    return ContextAttempt{asked.size() == static_cast<std::size_t>(accept_at) ? &accept_at : nullptr,
                          ContextRefusal::Version};
  };
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(create_context_with_fallback(create), &accept_at);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  // The list is made of name and value pairs closed by a 0. The values 3 and 2 of the first two
  // pairs are the version; the fallback list further down has 2 and 1 there and no 0x9126 pair.
  EXPECT_THAT(asked[0], ::testing::ElementsAre(0x2091, 3, 0x2092, 2, 0x2094, 2, 0x9126, 1, 0));

  // The attempt count is the size of this vector, so it must start from empty again. With the old
  // entry left in, the next first attempt would be number 2 and be accepted at once.
  asked.clear();
  accept_at = 2;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(create_context_with_fallback(create), &accept_at);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "GLX: failed to create 3.2 context, trying 2.1\n");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_THAT(asked[1], ::testing::ElementsAre(0x2091, 2, 0x2092, 1, 0x2094, 1, 0));
}

TEST(ContextFallback, ASecondRefusalStopsWithItsCause) {
  test::QuietPanics quiet;
  struct Case {
    ContextRefusal refusal;
    const char* message;
  };
  for (auto [refusal, message] :
       {Case{ContextRefusal::Version, "GLX: Driver does not support OpenGL version 2.1"},
        Case{ContextRefusal::Profile, "GLX: Driver does not support the requested OpenGL profile"},
        Case{ContextRefusal::Other, "GLX: Failed to create OpenGL context"}}) {
    ::testing::internal::CaptureStdout();
    // The lambda refuses both attempts with the same cause, and the panic text is chosen by that
    // cause. Standard output is captured around the call to keep the fallback notice out of the
    // test log.
    EXPECT_EQ(test::panic_message([&] {
                create_context_with_fallback(
                    [&](std::span<const int>) { return ContextAttempt{nullptr, refusal}; });
              }),
              message);
    ::testing::internal::GetCapturedStdout();
  }
}

TEST(NativeFiles, LoadsWholeFilesAndReportsSystemErrors) {
  const std::string path = std::string(TARVO_BINARY_DIR) + "/load_file_native_test.bin";
  std::string content(100000, 'x');
  // The differing last byte shows that the end of the file arrives too, which a read stopped early
  // would miss.
  content[99999] = 'y';
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(content.data(), 1, content.size(), f);
  std::fclose(f);
  auto bytes = load_file_native(path);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), content);

  auto missing = load_file_native(path + ".missing");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().display(), "IOError(No such file or directory (os error 2))");
  EXPECT_EQ(missing.error().kind(), support::ErrorKind::NotFound);
  // A directory exists but cannot be read as a file, so the error is EISDIR. It is reported under
  // the general Io kind, and the payload keeps the exact system number.
  auto dir = load_file_native(TARVO_BINARY_DIR);
  ASSERT_FALSE(dir.has_value());
  EXPECT_EQ(dir.error().kind(), support::ErrorKind::Io);
  ASSERT_NE(dir.error().payload<FileError>(), nullptr);
  EXPECT_EQ(*dir.error().payload<FileError>(), (FileError{FileError::Kind::IOError, EISDIR}));
  EXPECT_EQ(FileError{FileError::Kind::IOSAssetNoData}.display(), "IOSAssetNoData");
}

// Joins seconds and nanoseconds into one double: 12 s and 500000000 ns give 12.5. At present-day
// real-time values a double resolves about a quarter of a microsecond, so close readings can be
// equal and the comparisons below allow that.
double clock_seconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Each reading lies between two readings of the system clock it must be: the monotonic clock
// (which a wall-clock change cannot move) for touch times and judging, the real-time clock
// for dates. The two are decades apart, so neither can pass for the other.
TEST(Clocks, TheCounterIsTheMonotonicClockAndTheDateTheRealTimeOne) {
  // The order of the three readings is the test itself: the counter must be read between the two
  // direct ones, or the bounds say nothing.
  const double mono_before = clock_seconds(CLOCK_MONOTONIC);
  const double counter = performance_counter_seconds();
  const double mono_after = clock_seconds(CLOCK_MONOTONIC);
  EXPECT_LE(mono_before, counter);
  EXPECT_LE(counter, mono_after);
  EXPECT_LE(counter, performance_counter_seconds());

  const double real_before = clock_seconds(CLOCK_REALTIME);
  const double now = date_now();
  const double real_after = clock_seconds(CLOCK_REALTIME);
  EXPECT_LE(real_before, now);
  EXPECT_LE(now, real_after);
  EXPECT_GT(now, 1.7e9);  // after 2023
}

}  // namespace
}  // namespace window
